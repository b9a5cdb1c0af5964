/*
 * Carries a racer along the level by the displacement its current stage returns, doing nothing
 * while the level or stage cannot be resolved.
 */
#include "support/placeholder_racer.h"

#include "engine/scene/transform.h"

void PlaceholderRacer::PlaceAtStage(int index) {
  stageIndex = index;
  distance_ = 0.0f;
  finished = false;
  if (LevelManager* manager = level.Get())
    if (StageScript* stage = manager->GetStage(index))
      GetTransform().SetPosition(stage->GetSplineResultForDistance(0.0f).position);
}

MovementData PlaceholderRacer::Drive() {
  LevelManager* manager = level.Get();
  StageScript* stage = manager ? manager->GetStage(stageIndex) : nullptr;
  if (!stage || finished) return {};
  MovementData data = stage->EvaluateMovementVector(*this);
  GetTransform().SetPosition(GetTransform().Position() + data.MoveDistance);
  // A zero vector has no heading, so the last facing is kept.
  if (data.MoveDirection.SqrMagnitude() > 0.0f) GetTransform().SetForward(data.MoveDirection);
  return data;
}

void PlaceholderRacer::Update() {
  if (!finished) Drive();
}

void PlaceholderRacer::StageCompleted(float /*secondsPastEnd*/) {
  ++completedStages;
  LevelManager* manager = level.Get();
  // With three placed stages, completing index 1 moves on to 2, and completing index 2 finishes
  // the run.
  if (!manager || stageIndex + 1 >= manager->StageCountPlaced()) {
    finished = true;
    return;
  }
  ++stageIndex;
  distance_ = 0.0f;
}

engine::Vec3 PlaceholderRacer::WorldPosition() const { return GetTransform().Position(); }
