#pragma once
// The shared fixture of scene tests: a headless engine that steps fixed frames.

#include <gtest/gtest.h>

#include <memory>

#include "engine/app/engine.h"
#include "engine/core/random.h"
#include "engine/physics/physics_world.h"
#include "engine/time/time.h"

namespace testsupport {

class SceneTest : public ::testing::Test {
 protected:
  explicit SceneTest(engine::EngineConfig config = {}) : engine_(config) { engine::Random::InitState(12345); }

  // Objects go before the fixture's members, which their callbacks may still use.
  void TearDown() override { engine_.GetScene().Clear(); }

  engine::Engine& Engine() { return engine_; }
  /// Adds the physics world that a platform set-up brings; colliders enabled before it stay out.
  engine::PhysicsWorld& AddPhysicsWorld() { return engine_.AddSystem(std::make_unique<engine::PhysicsWorld>()); }
  engine::Scene& Scene() { return engine_.GetScene(); }
  /// Runs `frames` headless frames of the configured frame time (1/60 s by default).
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_.RunFrame();
  }
  /// Runs frames until `seconds` of unscaled time have passed.
  void StepSeconds(float seconds) {
    int frames = static_cast<int>(seconds / engine_.Config().headlessFrameTime + 0.5f);
    Step(frames);
  }
  engine::GameObject& Create(const char* name = "object", engine::Transform* parent = nullptr) {
    return Scene().CreateObject(name, parent);
  }

 private:
  engine::Engine engine_;
};

}  // namespace testsupport
