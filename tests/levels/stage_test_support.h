#pragma once
// Small helpers of the stage tests: a racer that records what the stage asks of it; stages come
// from the shared builders.

#include <vector>

#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "levels/stage_racer.h"
#include "levels/stage_script.h"
#include "support/stage_builders.h"

namespace stagetest {

struct FakeRacer : StageRacer {
  float distance = 0.0f;
  float speed = 2.0f;
  float forward = 1.0f;
  bool runReady = false;
  bool player = false;
  engine::Vec3 position;
  int completed = 0;
  /// What the last completion reported.
  float pastEnd = -1.0f;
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
  void StageCompleted(float secondsPastEnd) override {
    ++completed;
    pastEnd = secondsPastEnd;
  }
  bool IsPlayer() const override { return player; }
  engine::Vec3 WorldPosition() const override { return position; }
};

using testsupport::Entry;
using testsupport::MakeStage;

inline void SetFrameTime(float dt) { engine::Time::Mutable().deltaTime = dt; }

}  // namespace stagetest
