// Racer frames. Goals: one racer's frame (the stage's movement step, the racer's move through its
// animation switcher, the animator and the character pose) within 2 us; a frame of 30 racers
// running on one stage (the whole engine frame: physics, updates, animators, poses) within
// 100 us. Both allocate nothing in steady state.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/animator/animator.h"
#include "engine/app/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "levels/stage_script.h"
#include "race/actor_controller_base.h"
#include "race/anim_controller.h"
#include "race/character_base.h"
#include "characters/character_pose.h"
#include "race/racer_track.h"
#include "support/alloc_counter.h"

namespace {

using benchsupport::BuildTrack;
using benchsupport::KeepOnTrack;
using benchsupport::RacerSetup;

void BM_OneRacerFrame(benchmark::State& state) {
  engine::Log::SetFilter(engine::LogLevel::Warning);
  engine::Engine engine;
  engine::Scene& scene = engine.GetScene();
  BuildTrack(scene, false);
  RacerSetup setup;
  ActorControllerBase& racer = setup.Build(scene, false, state.range(0) == 1);
  engine.RunFrames(30);  // the run takes over
  CharacterBase& character = *racer.SelectedCharacter();
  AnimController& switcher = *character.animController;
  engine::Animator& animator = *character.GetAnimator();
  CharacterPose* pose = character.GetComponent<CharacterPose>();
  StageScript& stage = *racer.CurrentStage();
  const float dt = 1.0f / 60.0f;
  long long before = benchsupport::Allocations();
  for (auto _ : state) {
    racer.Move(stage.EvaluateMovementVector(racer));
    switcher.Update();
    animator.Evaluate(dt);
    if (pose) pose->LateUpdate();
    KeepOnTrack(racer);
  }
  state.counters["allocs/frame"] =
      static_cast<double>(benchsupport::Allocations() - before) / static_cast<double>(state.iterations());
  state.counters["distance"] = racer.CurrentDistanceInStage();
  scene.Clear();
}
// 0: the game's racer (five character models, the shown one posed); 1: one capsule model, no
// pose (what the racer code itself costs).
BENCHMARK(BM_OneRacerFrame)->Arg(0)->Arg(1);

void BM_ThirtyRacersOnOneStage(benchmark::State& state) {
  engine::Log::SetFilter(engine::LogLevel::Warning);
  engine::Engine engine;
  engine.AddSystem(std::make_unique<engine::PhysicsWorld>());
  engine::Scene& scene = engine.GetScene();
  BuildTrack(scene, false);
  RacerSetup setup;
  std::vector<ActorControllerBase*> racers;
  for (int i = 0; i < 30; ++i) racers.push_back(&setup.Build(scene, true));
  engine.RunFrames(60);
  long long before = benchsupport::Allocations();
  for (auto _ : state) {
    engine.RunFrame();
    for (ActorControllerBase* racer : racers) KeepOnTrack(*racer);
  }
  state.counters["allocs/frame"] =
      static_cast<double>(benchsupport::Allocations() - before) / static_cast<double>(state.iterations());
  state.counters["distance"] = racers[0]->CurrentDistanceInStage();
  scene.Clear();
}
BENCHMARK(BM_ThirtyRacersOnOneStage)->Unit(benchmark::kMicrosecond);

}  // namespace
