#pragma once
// One level definition: its id, the obstacle stages in track order and its kind. Records are shared
// by reference between the catalogue, the level builder and the race manager.

#include <cstdint>
#include <memory>
#include <vector>

enum class LevelType : int32_t { NormalLevel = 0, BonusLevel = 1, TestLevel = 2 };

class Level {
 public:
  /// Id of a record whose id was never parsed.
  static constexpr int32_t kUnsetId = -1000000;

  int32_t levelId = kUnsetId;
  /// Stage ids (the templates' stageId) from the first obstacle stage to the last.
  std::vector<int32_t> obstacleIds;
  LevelType levelType = LevelType::NormalLevel;
};

using LevelPtr = std::shared_ptr<Level>;
using LevelPtrList = std::vector<LevelPtr>;
