// Stage and level speed.
//   EvaluateMovementVector, one racer, one frame:   goal <= 1 us median, 0 allocations
//   Assembling a 3-stage level from the stage set:   goal <= 5 ms
//   One physics step of a built 3-stage level:       goal <= 100 us

#include <benchmark/benchmark.h>

#include <memory>

#include "core/firebase_controller.h"
#include "core/game_manager.h"
#include "engine/app/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/time/time.h"
#include "levels/level_data.h"
#include "levels/level_manager.h"
#include "support/placeholder_racer.h"
#include "levels/stage_library.h"
#include "support/alloc_counter.h"

namespace {

// A headless engine with physics, the stage set and a level builder.
struct World {
  World() {
    engine::Log::SetFilter(engine::LogLevel::Warning);
    physics = &engine.AddSystem(std::make_unique<engine::PhysicsWorld>());
    auto set = StageLibrary::Load(engine.GetScene(), StageLibrary::DefaultContentRoot());
    game = &engine.GetScene().CreateObject("game").AddComponent<GameManager>();
    game->levelData = std::make_shared<LevelData>();
    levels = &engine.GetScene().CreateObject("levels").AddComponent<LevelManager>();
    levels->templates = set;
    FirebaseController::FunStageFrequency = 0;
  }
  ~World() { engine.GetScene().Clear(); }

  LevelPtr Level(int id) {
    auto level = std::make_shared<::Level>();
    level->levelId = id;
    level->obstacleIds = {2, 18, 11};  // hammers, a curved turn, the ramp
    return level;
  }

  engine::Engine engine;
  engine::PhysicsWorld* physics = nullptr;
  GameManager* game = nullptr;
  LevelManager* levels = nullptr;
};

void BM_EvaluateMovementVector(benchmark::State& state) {
  World w;
  w.levels->CreateLevel(w.Level(1), false);
  StageScript* stage = w.levels->GetStage(2);  // the curved turn
  PlaceholderRacer& racer = w.engine.GetScene().CreateObject("racer").AddComponent<PlaceholderRacer>();
  engine::Time::Mutable().deltaTime = 1.0f / 60.0f;
  long long before = benchsupport::Allocations();
  for (auto _ : state) {
    if (racer.CurrentDistanceInStage() >= stage->StageLength()) racer.SetCurrentDistanceInStage(0.0f);
    benchmark::DoNotOptimize(stage->EvaluateMovementVector(racer));
  }
  state.counters["allocs/iter"] = static_cast<double>(benchsupport::Allocations() - before) /
                                  static_cast<double>(state.iterations());
}
BENCHMARK(BM_EvaluateMovementVector)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_AssembleThreeStageLevel(benchmark::State& state) {
  World w;
  int id = 0;
  for (auto _ : state) {
    w.levels->CreateLevel(w.Level(++id), false);
    state.PauseTiming();
    w.engine.RunFrame();  // frees the previous build
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AssembleThreeStageLevel)->Unit(benchmark::kMillisecond);

void BM_PhysicsStepOfBuiltLevel(benchmark::State& state) {
  World w;
  w.levels->CreateLevel(w.Level(1), false);
  w.engine.RunFrame();
  const float step = engine::Time::FixedDeltaTime();
  for (auto _ : state) w.physics->Simulate(step);
  state.counters["colliders"] = w.physics->ColliderCount();
}
BENCHMARK(BM_PhysicsStepOfBuiltLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
