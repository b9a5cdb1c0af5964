// Goals: one racer's animator update plus its pose (the ten-layer character controller stepped,
// then the rig's joints set from the blended pose) in <= 1 us; thirty racers in <= 30 us. No
// heap allocation in steady state ("allocs/update", goal 0).

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/animator/animator.h"
#include "engine/animator/animator_controller_loader.h"
#include "engine/app/engine.h"
#include "characters/character_library.h"
#include "characters/character_pose.h"
#include "support/alloc_counter.h"

namespace {

constexpr int kForward = engine::AnimatorHash("Forward");
constexpr int kTurn = engine::AnimatorHash("Turn");
constexpr int kDanceId = engine::AnimatorHash("DanceId");
constexpr int kOnLadder = engine::AnimatorHash("OnLadder");
constexpr float kFrame = 1.0f / 60.0f;

struct Racer {
  engine::Animator* animator;
  CharacterPose* pose;
  int layer;
};

class Field {
 public:
  explicit Field(int count) : library_(CharacterLibrary::Load(RACE_CONTENT_DIR "/characters")) {
    auto controller = engine::LoadAnimatorController(RACE_CONTENT_DIR "/animators/character.json").controller;
    for (int i = 0; i < count; ++i) {
      const auto& defs = library_.Definitions();
      CharacterModel& m = library_.Build(engine_.GetScene(), defs[static_cast<size_t>(i) % defs.size()], nullptr, controller);
      engine::Animator* a = m.GetComponent<engine::Animator>();
      a->SetApplyRootMotion(true);
      // Most run; some dance, some climb a ladder on and off, where states and crossfades change.
      int layer = i % 5 == 3 ? 4 : (i % 5 == 4 ? 9 : 0);
      a->SetLayerWeight(0, layer == 0 ? 1.0f : 0.0f);
      a->SetLayerWeight(layer, 1.0f);
      if (layer == 4) a->SetFloat(kDanceId, static_cast<float>(i % 20));
      racers_.push_back({a, m.GetComponent<CharacterPose>(), layer});
    }
  }

  enum class Part { All, Sample, Pose };
  void Frame(int frame, Part part = Part::All) {
    for (size_t i = 0; i < racers_.size(); ++i) {
      Racer& r = racers_[i];
      if (r.layer == 0) {
        r.animator->SetFloat(kForward, (frame + static_cast<int>(i)) % 120 < 100 ? 1.0f : 0.0f);
        r.animator->SetFloat(kTurn, 0.3f);
      } else if (r.layer == 9) {
        r.animator->SetBool(kOnLadder, (frame / 90) % 2 == 0);
      }
      if (part == Part::All) r.animator->Evaluate(kFrame);
      if (part == Part::Sample) {
        r.pose->Sample(scratch_);
      } else {
        r.pose->LateUpdate();
      }
    }
  }

 private:
  engine::Engine engine_;
  CharacterLibrary library_;
  std::vector<Racer> racers_;
  Poses::Pose scratch_;
};

void AnimatorAndPose(benchmark::State& state) {
  Field field(static_cast<int>(state.range(0)));
  int frame = 0;
  for (; frame < 600; ++frame) field.Frame(frame);  // every state seen once, mappings built
  long long before = benchsupport::Allocations();
  int64_t updates = 0;
  for (auto _ : state) {
    field.Frame(frame++);
    ++updates;
  }
  state.counters["allocs/update"] =
      static_cast<double>(benchsupport::Allocations() - before) / static_cast<double>(updates);
}
BENCHMARK(AnimatorAndPose)->Arg(1)->Arg(30)->Unit(benchmark::kMicrosecond);

// The pose's share alone (the animator held still): sampling the layers, and sampling plus
// setting the rig's joints.
void PartOfPose(benchmark::State& state, Field::Part part) {
  Field field(static_cast<int>(state.range(0)));
  int frame = 0;
  for (; frame < 600; ++frame) field.Frame(frame);
  for (auto _ : state) field.Frame(frame++, part);
}
BENCHMARK_CAPTURE(PartOfPose, sample, Field::Part::Sample)->Arg(30)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PartOfPose, sample_and_apply, Field::Part::Pose)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace
