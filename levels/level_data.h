#pragma once
// The level-generation asset: three lists of 100 generated levels (two obstacle stages each, three
// each, and two or three each). Start-up copies one of them into the level catalogue, chosen by
// the tuning value StageCountInLevel. The lists are drawn by an authoring action from the stage
// templates so that consecutive turning stages alternate their turn; the game only reads them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/level.h"
#include "levels/stage_direction.h"

/// What generation needs of a stage template.
struct StageTemplateInfo {
  int32_t stageId = 0;
  StageDirection stageDirection = StageDirection::Straight;
};

class LevelData {
 public:
  static constexpr int kGeneratedLevelCount = 100;

  LevelPtrList generatedLevelsWith2Stages;
  LevelPtrList generatedLevelsWith3Stages;
  LevelPtrList generatedLevelsWith2and3Stages;

  /// A new list of the same records as the list StageCountInLevel selects: 2, 3, or mixed for
  /// any other value.
  LevelPtrList GeneratedLevels() const;

  /// Replaces the three lists with new draws from `stages`. A template set from which no level can
  /// be drawn (empty, or turning stages of one direction only and no straight one) leaves the lists
  /// as they were and returns the reason.
  std::optional<std::string> GenerateLevelData(std::span<const StageTemplateInfo> stages);

  /// Why no level can be drawn from `stages`, or nothing when levels can be drawn.
  static std::optional<std::string> CheckTemplates(std::span<const StageTemplateInfo> stages);
  /// Draws one stage id; a turning stage never repeats `lastStageDirection`, which it updates.
  /// `stages` must pass CheckTemplates (otherwise -1 is returned with an error in the log).
  static int GetNewStageIdForLevel(StageDirection& lastStageDirection, std::span<const StageTemplateInfo> stages);
  /// Draws `stageCount` stage ids in a row, starting from no turn.
  static std::vector<int32_t> AddStageUntilLevelLengthCompleted(int stageCount, std::span<const StageTemplateInfo> stages);
  /// Reorders a drawn sequence in place by swapping stages of equal direction, so the pattern of
  /// directions stays the same.
  static void ShuffleStagesInLevel(std::vector<int32_t>& obstacleIds, std::span<const StageTemplateInfo> stages);
};
