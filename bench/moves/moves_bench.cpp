// The rides. Goals: a racer's whole frame while it rides (its move's timed steps, the switcher,
// the animator, the pose; the engine frame of a scene holding that racer and its stage) within
// 2 us on every ride; the rope's physics (its forces and a step of a world holding the rope)
// within 30 us per step while it swings, and next to nothing once it rests with nobody near.
// None of them allocates in steady state.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/app/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/time/time.h"
#include "levels/physics_simulation.h"
#include "levels/stage_marker.h"
#include "levels/stage_tags.h"
#include "levels/zipline_data.h"
#include "moves/rope_spawn.h"
#include "moves/swing_anim.h"
#include "race/anim_controller.h"
#include "race/character_base.h"
#include "race/racer_track.h"
#include "support/alloc_counter.h"

namespace {

using engine::Vec3;

MovementAnimationData Stretch(MoveType type, float speed) {
  MovementAnimationData m;
  m.animationRange = {0, 100};
  m.moveType = type;
  m.speedFactor = speed;
  return m;
}

/// Places a level of `stage` and a short finish; returns its first placed stage.
StageScript& PlaceOneStageLevel(engine::Scene& scene, StageScript& stage) {
  auto& levels = scene.CreateObject("level").AddComponent<LevelManager>();
  levels.templates.startStage = &stage;
  levels.templates.finishStage = &benchsupport::StraightTemplate(scene, 10.0f);
  auto level = std::make_shared<Level>();
  level->levelId = 1;
  levels.CreateLevel(level, false);
  return *levels.GetStage(0);
}

/// A level whose start stage is one long stretch of `type`, with the zipline or ramp it needs.
StageScript& RideLevel(engine::Scene& scene, MoveType type) {
  StageScript& stage = benchsupport::StraightTemplate(scene, benchsupport::kTrackLength);
  bool carried = type == MoveType::ramp || type == MoveType::zipline || type == MoveType::swing;
  stage.animationTypeData = {Stretch(type, carried ? 0.0f : 0.5f)};
  if (type == MoveType::zipline) {
    engine::GameObject& a = scene.CreateObject("Zip Start", &stage.GetTransform());
    engine::GameObject& b = scene.CreateObject("Zip Finish", &stage.GetTransform());
    b.GetTransform().SetLocalPosition({0, -50, benchsupport::kTrackLength});
    auto& zip = stage.Owner().AddComponent<ZiplineData>();
    zip.startPosition = a;
    zip.finishPosition = b;
    stage.ziplineData = zip;
  }
  if (type == MoveType::ramp) {
    // A slide far longer than a recording, so the replay lasts the whole run.
    auto& sim = scene.CreateObject("Ramp Recorder", &stage.GetTransform()).AddComponent<PhysicsSimulation>();
    for (int i = 0; i < 400000; ++i)
      sim.rampData->movePoints.emplace_back(Vec3{0, -0.001f * i, 0.004f * i}, i % 3 ? PointState::onRamp : PointState::onAir);
    stage.simulationData = sim;
  }
  return PlaceOneStageLevel(scene, stage);
}

void BM_RideFrame(benchmark::State& state) {
  engine::Log::SetFilter(engine::LogLevel::Warning);
  MoveType type = static_cast<MoveType>(state.range(0));
  engine::Engine engine;
  engine.AddSystem(std::make_unique<engine::PhysicsWorld>());
  engine::Scene& scene = engine.GetScene();
  RideLevel(scene, type);
  benchsupport::RacerSetup setup;
  ActorControllerBase& racer = setup.Build(scene, false);
  engine.RunFrame();
  StageScript* stage = racer.CurrentStage();
  engine::GameObject* bar = nullptr;
  if (type == MoveType::swing) {
    bar = &scene.CreateObject("Bar");
    bar->SetTag(std::string(Tags::Swing));
    bar->GetTransform().SetPosition({0, 3, 1});
  }
  auto frame = [&] {
    racer.Move(stage->EvaluateMovementVector(racer));
    engine.RunFrame();
  };
  for (int i = 0; i < 90; ++i) frame();  // the ride takes over
  AnimController& switcher = *racer.SelectedCharacter()->animController;
  if (auto* swing = dynamic_cast<Anims::SwingAnim*>(switcher.currentAnim.Get())) {
    // Hanging on the swing, the pose timed by it.
    swing->Jump();
    engine.RunFrames(3);
    engine::Collision touch;
    touch.gameObject = bar;
    swing->OnCollisionEnter(touch);
    engine.RunFrames(90);
  }
  if (switcher.currentMoveType != type) state.SkipWithError("the ride did not take over");
  long long before = benchsupport::Allocations();
  for (auto _ : state) frame();
  state.counters["allocs/frame"] =
      static_cast<double>(benchsupport::Allocations() - before) / static_cast<double>(state.iterations());
  scene.Clear();
}
BENCHMARK(BM_RideFrame)
    ->ArgName("move")
    ->Arg(static_cast<int>(MoveType::climbForward))
    ->Arg(static_cast<int>(MoveType::climbUp))
    ->Arg(static_cast<int>(MoveType::ladder))
    ->Arg(static_cast<int>(MoveType::rope))
    ->Arg(static_cast<int>(MoveType::ramp))
    ->Arg(static_cast<int>(MoveType::zipline))
    ->Arg(static_cast<int>(MoveType::swing))
    ->Iterations(20000);

void BM_EmptyFrame(benchmark::State& state) {
  // What the engine frame itself costs with a physics world and nothing in it: subtract it from
  // the rides' frames to see the racer's share.
  engine::Engine engine;
  engine.AddSystem(std::make_unique<engine::PhysicsWorld>());
  for (auto _ : state) engine.RunFrame();
}
BENCHMARK(BM_EmptyFrame);

// Not inlined, so that a profile shows a step's cost under one name.
[[gnu::noinline]] void RopeStep(Anims::RopeSpawn& rope, engine::PhysicsWorld& world, float step) {
  rope.FixedUpdate();
  world.Simulate(step);
  benchmark::ClobberMemory();  // not a tail call, so that the step ends here in a profile
}

// A rope outside a level never rests: this is the step of a rope that swings.
void BM_RopePhysicsStep(benchmark::State& state) {
  engine::Log::SetFilter(engine::LogLevel::Warning);
  engine::Engine engine;
  auto& world = engine.AddSystem(std::make_unique<engine::PhysicsWorld>());
  engine::Scene& scene = engine.GetScene();
  engine::GameObject& root = scene.CreateObject("Rope");
  engine::GameObject& anchor = scene.CreateObject("Rope Anchor", &root.GetTransform());
  engine::GameObject& end = scene.CreateObject("Rope End", &root.GetTransform());
  anchor.GetTransform().SetPosition({0, 7.2f, 0});
  end.GetTransform().SetPosition({0, 7.2f - static_cast<float>(state.range(0)) * 0.5f, 0});
  auto& rope = root.AddComponent<Anims::RopeSpawn>();
  rope.startPosition = anchor;
  rope.ropeFinishPosition = end;
  engine.RunFrames(60);
  const float step = engine::Time::FixedDeltaTime();
  long long before = benchsupport::Allocations();
  for (auto _ : state) RopeStep(rope, world, step);
  // Counted before the counters below are added: the benchmark's own map allocates for them.
  long long made = benchsupport::Allocations() - before;
  if (rope.Resting()) state.SkipWithError("the rope rested");
  state.counters["segments"] = static_cast<double>(rope.rigids.size());
  state.counters["allocs/step"] = static_cast<double>(made) / static_cast<double>(state.iterations());
  scene.Clear();
}
// The rope stage's rope (17 segments) and a longer one.
BENCHMARK(BM_RopePhysicsStep)->Arg(16)->Arg(30)->Unit(benchmark::kMicrosecond);

// The rope stage's rope on a placed stage of a level that no racer is near: a step once the rope
// has come to rest (its own check for racers and a world step with it asleep).
void BM_RopeAtRestStep(benchmark::State& state) {
  engine::Log::SetFilter(engine::LogLevel::Warning);
  engine::Engine engine;
  auto& world = engine.AddSystem(std::make_unique<engine::PhysicsWorld>());
  engine::Scene& scene = engine.GetScene();
  StageScript& stage = benchsupport::StraightTemplate(scene, 40.0f);
  engine::GameObject& node = scene.CreateObject("Rope", &stage.GetTransform());
  node.GetTransform().SetLocalPosition({0, 0, 20});
  StageMarker& marker = node.AddComponent<StageMarker>();
  marker.type = Anims::RopeSpawn::kMarker;
  scene.CreateObject("Rope Anchor", &node.GetTransform()).GetTransform().SetLocalPosition({0, 7.2f, 0});
  scene.CreateObject("Rope End", &node.GetTransform()).GetTransform().SetLocalPosition({0, -1.2f, 0});
  Anims::RopeSpawn::AttachAll(stage.Owner());
  Anims::RopeSpawn* rope = PlaceOneStageLevel(scene, stage).GetComponentInChildren<Anims::RopeSpawn>();
  for (int i = 0; i < 3000 && !(rope && rope->Resting()); ++i) engine.RunFrame();
  if (!rope || !rope->Resting()) {
    state.SkipWithError("the rope did not come to rest");
    return;
  }
  const float step = engine::Time::FixedDeltaTime();
  long long before = benchsupport::Allocations();
  for (auto _ : state) RopeStep(*rope, world, step);
  long long made = benchsupport::Allocations() - before;
  if (!rope->Resting()) state.SkipWithError("the rope woke");
  state.counters["allocs/step"] = static_cast<double>(made) / static_cast<double>(state.iterations());
  scene.Clear();
}
BENCHMARK(BM_RopeAtRestStep)->Unit(benchmark::kMicrosecond);

}  // namespace
