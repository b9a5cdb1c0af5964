/*
 * Draws random levels from stage templates and hands out one of the resulting lists.
 * GenerateLevelData checks the templates before it clears anything, then builds each level by
 * drawing ids one after another and swapping some of equal direction. The direction of the last
 * turn travels by reference through the draws of one level, which is what keeps turns alternating.
 * GeneratedLevels only selects among the finished lists.
 */
#include "levels/level_data.h"

#include <algorithm>
#include <utility>

#include "core/firebase_controller.h"
#include "engine/core/log.h"
#include "engine/core/random.h"

namespace {

// The result points into the caller's span, and the first entry wins when ids repeat.
const StageTemplateInfo* FindTemplate(std::span<const StageTemplateInfo> stages, int32_t stageId) {
  for (const StageTemplateInfo& s : stages)
    if (s.stageId == stageId) return &s;
  return nullptr;
}

// True when at least one template is acceptable after `last`. The retry loop in
// GetNewStageIdForLevel relies on this, since it would otherwise spin forever.
bool CanDraw(std::span<const StageTemplateInfo> stages, StageDirection last) {
  return std::any_of(stages.begin(), stages.end(), [last](const StageTemplateInfo& s) {
    return s.stageDirection == StageDirection::Straight || s.stageDirection != last;
  });
}

const char* DirectionText(StageDirection d) {
  switch (d) {
    case StageDirection::Right: return "Right";
    case StageDirection::Left: return "Left";
    default: return "Straight";
  }
}

LevelPtr MakeLevel(int id, std::vector<int32_t> stages) {
  auto level = std::make_shared<Level>();
  level->levelId = id;
  level->obstacleIds = std::move(stages);
  level->levelType = LevelType::NormalLevel;
  return level;
}

}  // namespace

LevelPtrList LevelData::GeneratedLevels() const {
  switch (FirebaseController::StageCountInLevel) {
    case 2: return generatedLevelsWith2Stages;
    case 3: return generatedLevelsWith3Stages;
    default: return generatedLevelsWith2and3Stages;
  }
}

std::optional<std::string> LevelData::CheckTemplates(std::span<const StageTemplateInfo> stages) {
  // Tested first because an empty set has no direction either and would otherwise be reported as
  // turning only Left.
  if (stages.empty()) return "the stage template list is empty";
  bool straight = false, right = false, left = false;
  for (const StageTemplateInfo& s : stages) {
    straight |= s.stageDirection == StageDirection::Straight;
    right |= s.stageDirection == StageDirection::Right;
    left |= s.stageDirection == StageDirection::Left;
  }
  // Without a straight stage, turns must alternate, which needs both directions.
  if (!straight && !(right && left))
    return std::string("the stage templates turn only ") + (right ? "Right" : "Left") +
           " and none is Straight, so consecutive turns cannot alternate";
  return std::nullopt;
}

int LevelData::GetNewStageIdForLevel(StageDirection& lastStageDirection, std::span<const StageTemplateInfo> stages) {
  if (!CanDraw(stages, lastStageDirection)) {
    engine::Log::Error("GetNewStageIdForLevel: no stage template can follow a {} turn", DirectionText(lastStageDirection));
    return -1;
  }
  while (true) {
    const StageTemplateInfo& pick = stages[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(stages.size())))];
    // A straight stage leaves the last turn untouched, so alternation reaches across it: after
    // Right, Straight the next turn can only be Left.
    if (pick.stageDirection == StageDirection::Straight) return pick.stageId;
    if (pick.stageDirection == lastStageDirection) continue;
    lastStageDirection = pick.stageDirection;
    return pick.stageId;
  }
}

std::vector<int32_t> LevelData::AddStageUntilLevelLengthCompleted(int stageCount, std::span<const StageTemplateInfo> stages) {
  std::vector<int32_t> ids;
  StageDirection last = StageDirection::Straight;
  for (int i = 0; i < stageCount; ++i) ids.push_back(GetNewStageIdForLevel(last, stages));
  return ids;
}

// Makes no random choice: each handled position swaps with the first later stage of the same
// direction. Levels of two or three stages handle only position 0, longer ones positions 0 and 1.
// Ids 3, 7, 5 with directions Straight, Right, Straight become 5, 7, 3. Ids without a template
// stay where they are.
void LevelData::ShuffleStagesInLevel(std::vector<int32_t>& obstacleIds, std::span<const StageTemplateInfo> stages) {
  for (size_t i = 0; i < 2 && i < obstacleIds.size() / 2; ++i) {
    const StageTemplateInfo* first = FindTemplate(stages, obstacleIds[i]);
    if (!first) continue;
    for (size_t j = i + 1; j < obstacleIds.size(); ++j) {
      const StageTemplateInfo* other = FindTemplate(stages, obstacleIds[j]);
      if (other && other->stageDirection == first->stageDirection) {
        std::swap(obstacleIds[i], obstacleIds[j]);
        break;
      }
    }
  }
}

std::optional<std::string> LevelData::GenerateLevelData(std::span<const StageTemplateInfo> stages) {
  if (std::optional<std::string> problem = CheckTemplates(stages)) return problem;
  engine::Log::Info("Generating Level Data");
  generatedLevelsWith2Stages.clear();
  generatedLevelsWith3Stages.clear();
  generatedLevelsWith2and3Stages.clear();
  auto draw = [&](int count) {
    std::vector<int32_t> ids = AddStageUntilLevelLengthCompleted(count, stages);
    ShuffleStagesInLevel(ids, stages);
    return ids;
  };
  for (int i = 0; i < kGeneratedLevelCount; ++i) {
    engine::Log::Info("--------New Level Data Creating--------");
    // The loop index serves as level id in all three lists, so an id identifies a level only
    // within its own list.
    generatedLevelsWith2Stages.push_back(MakeLevel(i, draw(2)));
    generatedLevelsWith3Stages.push_back(MakeLevel(i, draw(3)));
    // The upper bound is exclusive, so r is 0 or 1 and picks three or two stages.
    int r = engine::Random::Range(0, 2);
    generatedLevelsWith2and3Stages.push_back(MakeLevel(i, draw(r == 0 ? 3 : 2)));
    engine::Log::Info("\n --------END OF LEVEL--------");
  }
  return std::nullopt;
}
