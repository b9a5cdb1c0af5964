// Sound costs. Goals (release build): mixing one 60 Hz frame of sound (735 stereo frames) with
// every voice busy within 100 us; a race frame of the game with its sound (the player and two AI
// racers, autoplay, the null backend mixing every frame) allocates nothing in steady state
// ("allocs/frame" 0).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/game_scene.h"
#include "drivers/autoplay.h"
#include "engine/app/engine.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/platform.h"
#include "engine/store/key_value_store.h"
#include "race/game_play_manager.h"
#include "race/race_scene.h"
#include "support/alloc_counter.h"

namespace {

void BM_MixFrameAllVoices(benchmark::State& state) {
  std::vector<float> tone(engine::Sound::kRate * 2);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.3f * std::sin(0.03f * static_cast<float>(i));
  auto sound = std::make_shared<const engine::Sound>("tone", tone);
  engine::AudioMixer mixer;
  // Looping keeps the voices from running out during the measurement; pan cycles from 0 to 0.4 and
  // pitch rises by 0.01 per voice, so they do not all do identical work.
  for (int i = 0; i < engine::AudioMixer::kVoices; ++i)
    mixer.Play(sound, {.pan = 0.1f * (i % 5), .pitch = 0.9f + 0.01f * i, .loop = true});
  // Two floats per stereo frame, so 735 frames need 1470.
  std::vector<float> out(735 * 2);
  long long before = benchsupport::Allocations();
  for (auto _ : state) {
    mixer.Mix(out.data(), 735);
    benchmark::DoNotOptimize(out.data());
  }
  // A total over the whole run, not an average per frame.
  state.counters["allocs"] = static_cast<double>(benchsupport::Allocations() - before);
}
BENCHMARK(BM_MixFrameAllVoices)->Unit(benchmark::kMicrosecond);

void BM_RaceFrameWithSound(benchmark::State& state) {
  engine::Log::SetFilter(engine::LogLevel::Error);
  engine::Random::InitState(5);
  // The in-memory store gives the run empty preferences, and the fixed seed above makes its random
  // sequence repeatable.
  engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
  engine::Engine engine{engine::EngineConfig{}};
  engine::AddHeadlessSystems(engine);
  engine::AddAudioSystem(engine, engine::AudioConfig{});
  GameStartOptions options;
  options.tunes = {"BonusLevelOn=0"};
  AutoplayOptions autoplay;
  autoplay.seasons = 1000000;
  LoadGameScene(engine.GetScene(), options,
                [autoplay](engine::Scene& scene) { scene.CreateObject("Autoplay").AddComponent<RaceAutoplay>(autoplay); });
  GamePlayManager::OpponentCount = 2;
  // Looks the manager up anew on each call, because it may not exist yet; a null instance counts
  // as not racing.
  auto racing = [] {
    GamePlayManager* race = GamePlayManager::Instance.Get();
    return race && race->isGameStarted && race->IsLevelInitialized();
  };
  while (!racing()) engine.RunFrame();
  long long racingFrames = 0, allocations = 0;
  for (auto _ : state) {
    // Allocations count only if the race runs both before and after the frame, which leaves out
    // frames where a level starts or ends. The time of those frames is still part of the
    // benchmark's result.
    bool before = racing();
    long long count = benchsupport::Allocations();
    engine.RunFrame();
    if (before && racing()) {
      ++racingFrames;
      allocations += benchsupport::Allocations() - count;
    }
  }
  // The count is static and outlives this engine, so it must not stay at 2 for whatever runs next
  // in the process.
  GamePlayManager::OpponentCount = -1;
  state.counters["racing frames"] = static_cast<double>(racingFrames);
  // For example, 15 allocations in 30000 racing frames give 0.0005. With no racing frames the
  // result is also 0, so read it together with "racing frames".
  state.counters["allocs/frame"] = racingFrames ? static_cast<double>(allocations) / static_cast<double>(racingFrames) : 0.0;
}
// A fixed count spares the library its trial runs to choose one, each of which would build the
// scene and wait for a race again.
BENCHMARK(BM_RaceFrameWithSound)->Iterations(30000)->Unit(benchmark::kMicrosecond);

}  // namespace
