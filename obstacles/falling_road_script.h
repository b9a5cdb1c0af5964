#pragma once
// A road that collapses piece by piece after a racer steps on it. The road adds its own animation:
// every piece (the root's children from index 3 on; 0 to 2 are its trigger and rails) trembles from
// the start, holds for 0.45 time units after the collapse begins (each further piece 0.2 later)
// and then drops 5 units in one time unit. The level's start and the stage (after a fall that
// took a racer down) put it back.

#include <vector>

#include "engine/scene/object.h"
#include "levels/stage_obstacles.h"

class AnimationScript;

class FallingRoadScript : public StageFallingRoad {
 public:
  /// The first child that is a road piece.
  static constexpr int kFirstPart = 3;

  FallingRoadScript() = default;
  /// A copy (a stage template copied into a level) builds its own tracks when it wakes.
  FallingRoadScript(const FallingRoadScript& other) : StageFallingRoad(other) {}

  void StartFalling(StageRacer* triggeredActor) override;
  void ResetRoad() override;
  int PartCount() const override;
  /// Subscribed to the race manager's level initialisation.
  void OnLevelInitialized();
  bool StartedToFall() const { return _startedToFall; }
  StageRacer* TriggeredActor() const { return _triggeredActor; }
  AnimationScript* Animation() const { return _animationScript.Get(); }

  void Awake() override;
  void Start() override;

 private:
  void TrembleAll();

  engine::Ref<AnimationScript> _animationScript;
  StageRacer* _triggeredActor = nullptr;
  bool _startedToFall = false;
  engine::Subscription _levelInitialized;
};
