#pragma once
// The stage templates a level is built from: the start, finish and bonus finish stages and the
// lists of obstacle, fun and bonus stages. The race manager holds them; StageLibrary fills them
// from content/stages/.

#include <vector>

#include "engine/scene/object.h"

class StageScript;

struct StageTemplateSet {
  engine::Ref<StageScript> startStage;
  engine::Ref<StageScript> finishStage;
  engine::Ref<StageScript> bonusFinalStage;
  std::vector<engine::Ref<StageScript>> stages;
  std::vector<engine::Ref<StageScript>> funStages;
  std::vector<engine::Ref<StageScript>> bonusStages;

  /// The first obstacle template with `stageId`, or null.
  StageScript* FindStage(int stageId) const;
};
