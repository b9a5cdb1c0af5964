// Goals: one update of a racer's animator (the ten-layer character controller, root motion on,
// its parameters written by id as the movement code does each frame) in <= 1 us; thirty of them
// in <= 30 us. No heap allocation in steady state ("allocs/update", goal 0).
//
// A layer looks at its transitions only after a parameter they read changes, so the cost depends
// on how much the movement code changes: RunRacers writes what the racers write (Forward changes
// every frame, the rest seldom); RunRacersChurning also changes "DanceId" every frame to values no
// dance matches, which makes every dance layer test its twenty transitions in every update.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/animator/animator.h"
#include "engine/animator/animator_controller_loader.h"
#include "engine/animator/root_motion_handler.h"
#include "engine/app/engine.h"
#include "support/alloc_counter.h"

namespace {

constexpr int kForward = engine::AnimatorHash("Forward");
constexpr int kTurn = engine::AnimatorHash("Turn");
constexpr int kOnLadder = engine::AnimatorHash("OnLadder");
constexpr int kDanceId = engine::AnimatorHash("DanceId");
constexpr int kMotion = engine::AnimatorHash("Motion");
constexpr float kFrame = 1.0f / 60.0f;

struct Climber : engine::Component, engine::RootMotionHandler {
  engine::Vec3 moved;
  void OnAnimatorMove(engine::Animator& a) override {
    if (a.GetCurrentStateInfo(9).IsTag(kMotion)) moved += a.DeltaPosition();
  }
};

class Racers {
 public:
  explicit Racers(int count, bool churn = false) : churn_(churn) {
    auto controller = engine::LoadAnimatorController(RACE_CONTENT_DIR "/animators/character.json").controller;
    for (int i = 0; i < count; ++i) {
      engine::GameObject& o = engine_.GetScene().CreateObject("racer");
      engine::Animator& a = o.AddComponent<engine::Animator>();
      a.SetController(controller);
      a.SetApplyRootMotion(true);
      o.AddComponent<Climber>();
      // Half of them on the ladder layer, where states change and root motion flows.
      if (i % 2) {
        a.SetLayerWeight(0, 0.0f);
        a.SetLayerWeight(9, 1.0f);
      }
      animators_.push_back(&a);
    }
  }

  void Frame(int frame) {
    for (size_t i = 0; i < animators_.size(); ++i) {
      engine::Animator& a = *animators_[i];
      a.SetFloat(kForward, static_cast<float>((frame + i) % 60) / 60.0f);
      a.SetFloat(kTurn, 0.25f);
      a.SetBool(kOnLadder, (frame / 90) % 2 == 0);  // on and off the ladder every 1.5 s
      if (churn_) a.SetFloat(kDanceId, frame % 2 ? -1.0f : -2.0f);
      a.Evaluate(kFrame);
    }
  }

 private:
  engine::Engine engine_;
  std::vector<engine::Animator*> animators_;
  bool churn_;
};

void Run(benchmark::State& state, bool churn) {
  Racers racers(static_cast<int>(state.range(0)), churn);
  int frame = 0;
  for (; frame < 600; ++frame) racers.Frame(frame);  // every layer through its states once
  long long before = benchsupport::Allocations();
  int64_t updates = 0;
  for (auto _ : state) {
    racers.Frame(frame++);
    ++updates;
  }
  state.counters["allocs/update"] =
      static_cast<double>(benchsupport::Allocations() - before) / static_cast<double>(updates);
}
void RunRacers(benchmark::State& state) { Run(state, false); }
void RunRacersChurning(benchmark::State& state) { Run(state, true); }
BENCHMARK(RunRacers)->Arg(1)->Arg(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(RunRacersChurning)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace
