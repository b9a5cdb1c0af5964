// Goal: one physics step of a world of 40 bodies in <= 100 us (release build), with no heap
// allocation in steady state (the "allocs/step" counter, goal 0).
// The world is a stage-like mix: static ground and walls, 24 dynamic balls and boxes resting and
// rolling on it, 8 kinematic obstacles swept by MovePosition/MoveRotation, and 8 trigger zones.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/app/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "support/alloc_counter.h"

namespace {

using engine::Vec3;

struct Stage {
  engine::Engine engine;
  engine::PhysicsWorld* world;
  std::vector<engine::Rigidbody*> sweepers;
  std::vector<engine::Rigidbody*> bodies;

  Stage() {
    world = &engine.AddSystem(std::make_unique<engine::PhysicsWorld>());
    engine::Scene& s = engine.GetScene();
    engine::GameObject& ground = s.CreateObject("ground");
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<engine::BoxCollider>().SetSize({40, 1, 40});
    for (int i = 0; i < 24; ++i) {
      engine::GameObject& o = s.CreateObject("body");
      o.GetTransform().SetPosition({static_cast<float>(i % 6) * 2.0f - 5, 0.5f + static_cast<float>(i / 6), 0});
      if (i % 2) {
        o.AddComponent<engine::SphereCollider>();
      } else {
        o.AddComponent<engine::BoxCollider>();
      }
      bodies.push_back(&o.AddComponent<engine::Rigidbody>());
      bodies.back()->SetVelocity({0, 0, 0.5f * static_cast<float>(i % 3)});
    }
    for (int i = 0; i < 8; ++i) {
      engine::GameObject& o = s.CreateObject("hammer");
      o.GetTransform().SetPosition({static_cast<float>(i) * 3.0f - 10, 1, 6});
      o.AddComponent<engine::BoxCollider>().SetSize({0.5f, 2, 0.5f});
      engine::Rigidbody& rb = o.AddComponent<engine::Rigidbody>();
      rb.SetKinematic(true);
      sweepers.push_back(&rb);
    }
    for (int i = 0; i < 7; ++i) {
      engine::GameObject& o = s.CreateObject("zone");
      o.GetTransform().SetPosition({static_cast<float>(i) * 4.0f - 12, 0.5f, -4});
      engine::BoxCollider& b = o.AddComponent<engine::BoxCollider>();
      b.SetSize({3, 1, 3});
      b.SetTrigger(true);
    }
  }

  void Step(int n) {
    float t = static_cast<float>(n) * 0.02f;
    for (size_t i = 0; i < sweepers.size(); ++i) {
      engine::Rigidbody& rb = *sweepers[i];
      Vec3 p = rb.Position();
      p.z = 6 + 4 * std::sin(t + static_cast<float>(i));
      rb.MovePosition(p);
      rb.MoveRotation(engine::Quat::Euler(0, t * 90.0f, 0));
    }
    world->Simulate(0.02f);
  }
};

// Argument: sub-steps per step (4 is what jointed chains are run with).
void BM_StepOf40Bodies(benchmark::State& state) {
  Stage stage;
  stage.world->SetSubsteps(static_cast<int>(state.range(0)));
  int n = 0;
  for (int i = 0; i < 200; ++i) stage.Step(n++);  // settle: contacts made, pools grown
  long long before = benchsupport::Allocations();
  int64_t steps = 0;
  for (auto _ : state) {
    stage.Step(n++);
    ++steps;
  }
  state.counters["allocs/step"] =
      static_cast<double>(benchsupport::Allocations() - before) / static_cast<double>(steps);
  state.counters["bodies"] = stage.world->BodyCount();
  int awake = 0;
  for (engine::Rigidbody* rb : stage.bodies) awake += rb->IsSleeping() ? 0 : 1;
  state.counters["awake"] = awake;
}
BENCHMARK(BM_StepOf40Bodies)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
