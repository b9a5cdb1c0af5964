// Goals: the property animation engine advancing 200 tracks (forty obstacles of five tracks; moves,
// turns and scales in the three loop modes, pauses and phase points) in <= 20 us per frame, with
// the whole engine frame around it; no heap allocation in steady state ("allocs/frame", goal 0).
// 200 moving and turning tracks driven through the physics step (kinematic bodies) are reported
// without a time goal (their cost is the physics world's), allocation goal 0 too. A knocked-down racer's ragdoll: the frames while it
// tumbles allocate nothing ("allocs/frame", goal 0); "allocs/knock-down" reports what putting the
// bodies into the world and taking them out costs once per hit (no goal).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/game_manager.h"
#include "characters/character_library.h"
#include "characters/character_ragdoll.h"
#include "engine/animator/animator_controller_loader.h"
#include "engine/app/engine.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "levels/physics_layers.h"
#include "obstacles/animation_script.h"
#include "support/alloc_counter.h"

namespace {

using engine::Vec3;

constexpr int kObstacles = 40;
constexpr int kTracksEach = 5;

void BuildObstacles(engine::Scene& scene, bool physics, std::vector<engine::Subscription>& points) {
  scene.CreateObject("GameManager").AddComponent<GameManager>();
  const LoopType loops[] = {LoopType::Loop, LoopType::PingPong, LoopType::Once};
  const AnimationType types[] = {AnimationType::Move, AnimationType::Rotate, AnimationType::Scale};
  for (int o = 0; o < kObstacles; ++o) {
    engine::GameObject& root = scene.CreateObject("obstacle");
    root.GetTransform().SetPosition({static_cast<float>(o) * 3.0f, 0, 0});
    auto& script = root.AddComponent<AnimationScript>();
    // Once tracks end after a pass and then only report their end: most obstacles loop.
    script.loopType = o % 8 == 7 ? loops[2] : loops[o % 2];
    script.speedFactor = 0.3f + 0.01f * static_cast<float>(o);
    script.animatePhysics = physics;
    script.animationCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    for (int t = 0; t < kTracksEach; ++t) {
      // Parts apart from each other, as an obstacle's moving parts are.
      engine::GameObject& holder = scene.CreateObject("holder", &root.GetTransform());
      holder.GetTransform().SetLocalPosition({0, 0, static_cast<float>(t) * 2.0f});
      engine::GameObject& part = scene.CreateObject("part", &holder.GetTransform());
      if (physics) part.AddComponent<engine::BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
      AnimationData track;
      track.transform = &part;
      // A collider that scales gets a new shape every step (the physics layer's rule), so no
      // authored obstacle scales through physics: the physics run moves and turns only.
      track.animationType = types[(o + t) % (physics ? 2 : 3)];
      track.startValue = {0, 0, 0};
      track.destValue = track.animationType == AnimationType::Scale ? Vec3{1.5f, 1.5f, 1.5f} : Vec3{0, 30, 60};
      if (track.animationType == AnimationType::Move) track.destValue = {0, 1, 2};
      track.timeOffset = 0.1f * static_cast<float>(t);
      track.delayOnFinish = t == 4 ? 0.2f : 0.0f;
      script.animations.push_back(track);
    }
    points.push_back(script.OnAnimationStep(0.45f, [](int) {}));
  }
}

void RunAnimation(benchmark::State& state, bool physics) {
  engine::Log::SetFilter(engine::LogLevel::Warning);
  engine::Engine engine;
  if (physics) engine.AddSystem(std::make_unique<engine::PhysicsWorld>());
  std::vector<engine::Subscription> points;
  BuildObstacles(engine.GetScene(), physics, points);
  engine.RunFrames(240);  // every track through its pauses and ends once
  long long before = benchsupport::Allocations();
  for (auto _ : state) engine.RunFrame();
  // Read before the counters are written: a counter's first write allocates its entry.
  long long made = benchsupport::Allocations() - before;
  state.counters["tracks"] = kObstacles * kTracksEach;
  state.counters["allocs/frame"] = static_cast<double>(made) / static_cast<double>(state.iterations());
  engine.GetScene().Clear();
}

void BM_PropertyAnimation200Tracks(benchmark::State& state) { RunAnimation(state, false); }
BENCHMARK(BM_PropertyAnimation200Tracks)->Unit(benchmark::kMicrosecond);

void BM_PropertyAnimation200TracksThroughPhysics(benchmark::State& state) { RunAnimation(state, true); }
BENCHMARK(BM_PropertyAnimation200TracksThroughPhysics)->Unit(benchmark::kMicrosecond);

// Three racers on a deck, one of them knocked down every third of a second: each tumbles for a
// second (the respawn wait), then stands and is hit again. The frame counted is the whole engine
// frame, physics included, with all three down.
void BM_RagdollTumble(benchmark::State& state) {
  engine::Log::SetFilter(engine::LogLevel::Warning);
  engine::Engine engine;
  engine::PhysicsWorld& world = engine.AddSystem(std::make_unique<engine::PhysicsWorld>());
  PhysicsLayers::Apply(world);
  engine::Scene& scene = engine.GetScene();
  engine::GameObject& deck = scene.CreateObject("deck");
  deck.SetLayer(PhysicsLayers::Scenery);
  deck.GetTransform().SetPosition({0, -0.3f, 0});
  deck.AddComponent<engine::BoxCollider>().SetSize({12, 0.6f, 40});
  CharacterLibrary library = CharacterLibrary::Load(RACE_CONTENT_DIR "/characters");
  auto controller = engine::LoadAnimatorController(RACE_CONTENT_DIR "/animators/character.json").controller;
  std::vector<CharacterRagdoll*> racers;
  for (int i = 0; i < 3; ++i) {
    const CharacterDefinition& def = library.Definitions()[static_cast<size_t>(i) % library.Definitions().size()];
    engine::GameObject& stand = scene.CreateObject("racer");
    stand.GetTransform().SetPosition({static_cast<float>(i) * 2.0f - 2.0f, 0, 0});
    CharacterModel& model = library.Build(scene, def, &stand.GetTransform(), controller);
    racers.push_back(&AddCharacterRagdoll(model, def, PhysicsLayers::Ragdoll));
  }
  int frame = 0;
  long long tumbleAllocs = 0, knockAllocs = 0;
  int64_t tumbleFrames = 0, knocks = 0;
  auto cycle = [&](bool measure) {
    CharacterRagdoll& r = *racers[static_cast<size_t>(frame / 20) % racers.size()];
    long long before = benchsupport::Allocations();
    bool knock = frame % 20 == 0;
    if (knock) {
      r.Disable();
      r.Enable(Vec3{0.3f, 0.4f, -1.0f}.Normalized() * 8.0f);
    }
    engine.RunFrame();
    long long used = benchsupport::Allocations() - before;
    if (measure) {
      (knock ? knockAllocs : tumbleAllocs) += used;
      (knock ? knocks : tumbleFrames) += 1;
    }
    ++frame;
  };
  for (int i = 0; i < 600; ++i) cycle(false);
  for (auto _ : state) cycle(true);
  state.counters["allocs/frame"] = tumbleFrames ? static_cast<double>(tumbleAllocs) / static_cast<double>(tumbleFrames) : 0;
  state.counters["allocs/knock-down"] = knocks ? static_cast<double>(knockAllocs) / static_cast<double>(knocks) : 0;
  scene.Clear();
}
BENCHMARK(BM_RagdollTumble)->Unit(benchmark::kMicrosecond);

}  // namespace
