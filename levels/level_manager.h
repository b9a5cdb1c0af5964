#pragma once
// The level builder: turns a Level definition into stages in the scene. It places the start
// stage, the level's obstacle stages in order (with an occasional fun stage between them) and the
// finish stage, each chained to the end of the previous one; lifts the level so that no track
// point lies below height 0; and keeps the placed stages, through which racers find the stage
// they are on.

#include <memory>
#include <string>
#include <vector>

#include "core/level.h"
#include "engine/core/event.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"
#include "engine/spline/spline.h"
#include "levels/stage_marker.h"
#include "levels/stage_script.h"
#include "levels/stage_template_set.h"

class LevelManager : public engine::Component {
 public:
  static inline engine::Ref<LevelManager> Instance;
  /// Obstacle stages a level may have; the rest of a longer (tuned) list is left out with a
  /// warning. Authored levels have two or three; the test level has every template.
  static constexpr int kMaxStagesPerLevel = 64;

  /// Set in the editor; nothing reads it.
  std::shared_ptr<engine::Material> _materialInstance;
  /// The level-end particle marker of the placed finish stage, or none.
  engine::Ref<StageMarker> LevelEndParticle;
  engine::Event<> onLevelCreated;
  /// The level that is built now.
  LevelPtr CurrentLevel;
  /// Obstacle stages of the last normal level built.
  int stageCount = 0;
  /// The stage templates to build from (the race manager's lists).
  StageTemplateSet templates;

  void Awake() override;
  void OnDestroy() override;

  /// Builds the level unless a level of the same id is already built. A missing definition
  /// builds the test level, so the race always has a track.
  void CreateLevel(const LevelPtr& levelData, bool isBonusLevel);
  LevelPtr CreateCurrentLevel(const LevelPtr& levelData);
  LevelPtr CreateBonusLevel();
  LevelPtr CreateTestLevel();
  /// Destroys every child scene object of the builder.
  void ClearLevel();

  std::vector<engine::Ref<StageScript>> GetAllStages() const { return _stages; }
  int StageCountPlaced() const { return static_cast<int>(_stages.size()); }
  /// The placed stage at `index` clamped to [0, count - 1]; null when no level is built.
  StageScript* GetStage(int index) const;
  /// Track length of the placed stage at `index`, measured afresh.
  float LengthOfStage(int index) const;
  const engine::Spline* GetSplineComputerForStage(int stageIndex) const;
  /// Sum of the track lengths of all placed stages.
  float TotalLevelLength() const { return _totalLevelLength; }

 private:
  StageScript* PlaceStage(const StageScript* stage, const std::string& name, engine::Vec3& position,
                          engine::Vec3& direction);
  void PlaceFinish(const StageScript* finish, engine::Vec3& position, engine::Vec3& direction);
  void PlaceObstacles(const std::vector<const StageScript*>& stages, engine::Vec3& position, engine::Vec3& direction);
  void LiftLevel();

  std::vector<engine::Ref<StageScript>> _stages;
  float _totalLevelLength = 0.0f;
};
