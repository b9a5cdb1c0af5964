#pragma once
// Small helpers of the stage tests: a racer that records what the stage asks of it, and a stage
// made on a straight or bent track.

#include <vector>

#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "levels/stage_racer.h"
#include "levels/stage_script.h"

namespace stagetest {

struct FakeRacer : StageRacer {
  float distance = 0.0f;
  float speed = 2.0f;
  float forward = 1.0f;
  bool runReady = false;
  bool player = false;
  engine::Vec3 position;
  int completed = 0;
  int turns = 0;
  engine::Vec3 lastTurn;

  float CurrentDistanceInStage() const override { return distance; }
  void SetCurrentDistanceInStage(float d) override { distance = d; }
  float ActorSpeed() const override { return speed; }
  float AnimForward() const override { return forward; }
  bool IsRunAnimationReady() const override { return runReady; }
  void SetTurn(engine::Vec3 p) override {
    ++turns;
    lastTurn = p;
  }
  void StageCompleted() override { ++completed; }
  bool IsPlayer() const override { return player; }
  engine::Vec3 WorldPosition() const override { return position; }
};

inline StageScript& MakeStage(engine::Scene& scene, const std::vector<engine::Vec3>& points,
                              std::vector<MovementAnimationData> table = {},
                              engine::SplineType type = engine::SplineType::Linear) {
  engine::GameObject& o = scene.CreateObject("stage");
  StageScript& stage = o.AddComponent<StageScript>();
  stage.animationTypeData = std::move(table);
  stage.SetTrack(engine::Spline::FromPositions(points, type));
  return stage;
}

inline MovementAnimationData Entry(int from, int to, MoveType type, float speed = 1.0f) {
  MovementAnimationData e;
  e.animationRange = {from, to};
  e.moveType = type;
  e.speedFactor = speed;
  return e;
}

inline void SetFrameTime(float dt) { engine::Time::Mutable().deltaTime = dt; }

}  // namespace stagetest
