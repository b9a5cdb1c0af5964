#pragma once
// A stand-in racer until the real racers exist: it holds a distance, a speed and an animation
// forward factor of 1, and each frame moves itself along the placed level by its stage's
// EvaluateMovementVector, stepping to the next stage at each stage's end.

#include "engine/scene/component.h"
#include "levels/level_manager.h"
#include "levels/stage_racer.h"

class PlaceholderRacer : public engine::Component, public StageRacer {
 public:
  float actorSpeed = 5.0f;
  float forward = 1.0f;
  bool isPlayer = false;
  /// Index of the current stage in the level builder's placed stages.
  int stageIndex = 0;
  /// Set when the racer completed the last stage.
  bool finished = false;
  int completedStages = 0;
  engine::Ref<LevelManager> level;

  /// Puts the racer at the start of stage `index`.
  void PlaceAtStage(int index);
  /// One frame of movement; Update calls it while the racer has not finished.
  MovementData Drive();
  void Update() override;

  float CurrentDistanceInStage() const override { return distance_; }
  void SetCurrentDistanceInStage(float distance) override { distance_ = distance; }
  float ActorSpeed() const override { return actorSpeed; }
  float AnimForward() const override { return forward; }
  bool IsRunAnimationReady() const override { return true; }
  void SetTurn(engine::Vec3 lookPosition) override { lookPosition_ = lookPosition; }
  void StageCompleted(float secondsPastEnd) override;
  bool IsPlayer() const override { return isPlayer; }
  engine::Vec3 WorldPosition() const override;

  engine::Vec3 LookPosition() const { return lookPosition_; }

 private:
  float distance_ = 0.0f;
  engine::Vec3 lookPosition_;
};
