// Goal: a normal race (the player and two AI racers, driven by the autoplay, obstacles moving)
// simulated headless in <= 6 us of CPU per 60 Hz frame, release build. "racing frames" counts the
// frames measured while a race runs, "us/racing frame" their CPU time each (the goal's figure; the
// time per iteration also holds the frames between races); "allocs/frame" reports the heap allocations per steady racing
// frame (goal 0; every allocator counted), "allocs max" the most in one such frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>

#include "core/game_scene.h"
#include "engine/app/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/platform.h"
#include "engine/store/key_value_store.h"
#include "drivers/autoplay.h"
#include "race/game_play_manager.h"
#include "race/race_scene.h"
#include "support/alloc_counter.h"

namespace {

class Game {
 public:
  Game() {
    engine::Random::InitState(5);
    engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
    engine::AddHeadlessSystems(engine_);
    GameStartOptions options;
    options.tunes = {"BonusLevelOn=0"};
    AutoplayOptions autoplay;
    autoplay.seasons = 1000000;
    LoadGameScene(engine_.GetScene(), options,
                  [autoplay](engine::Scene& scene) { scene.CreateObject("Autoplay").AddComponent<RaceAutoplay>(autoplay); });
    // Two opponents in every race, whatever the season asks for.
    GamePlayManager::OpponentCount = 2;
    while (!Racing()) engine_.RunFrame();
  }
  ~Game() { GamePlayManager::OpponentCount = -1; }

  bool Racing() const {
    GamePlayManager* race = GamePlayManager::Instance.Get();
    return race && race->isGameStarted && race->IsLevelInitialized();
  }
  bool Ranked() const {
    GamePlayManager* race = GamePlayManager::Instance.Get();
    return race && race->IsRaceRanked();
  }
  void Frame() { engine_.RunFrame(); }

 private:
  engine::Engine engine_{engine::EngineConfig{}};
};

// Not inlined, so that callgrind can count the instructions of racing frames alone:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*RacingFrame*' race_manager_bench
[[gnu::noinline]] void RacingFrame(Game& game) { game.Frame(); }

// The process's CPU time. The benchmark's own time per iteration also counts the frames between
// races (search, countdown, result, and building the next level, milliseconds each).
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_NormalRaceFrame(benchmark::State& state) {
  engine::Log::SetFilter(engine::LogLevel::Error);
  Game game;
  long long racingFrames = 0, steadyFrames = 0, allocations = 0, worst = 0;
  double racingSeconds = 0;
  for (auto _ : state) {
    if (!game.Racing()) {
      game.Frame();
      continue;
    }
    bool rankedBefore = game.Ranked();
    long long before = benchsupport::Allocations();
    double started = CpuSeconds();
    benchsupport::ArmSites();
    RacingFrame(game);
    racingSeconds += CpuSeconds() - started;
    ++racingFrames;
    // The frame in which the player's finish ranks the race (results written to the store, gold,
    // the finish sound) and the frame that ends the race are events, once a race, not steady ones.
    bool steady = game.Racing() && game.Ranked() == rankedBefore;
    benchsupport::DisarmSites(steady);
    if (!steady) continue;
    ++steadyFrames;
    long long made = benchsupport::Allocations() - before;
    allocations += made;
    worst = std::max(worst, made);
  }
  state.counters["racing frames"] = static_cast<double>(racingFrames);
  state.counters["us/racing frame"] = racingFrames ? racingSeconds * 1e6 / static_cast<double>(racingFrames) : 0.0;
  state.counters["allocs/frame"] = steadyFrames ? static_cast<double>(allocations) / static_cast<double>(steadyFrames) : 0.0;
  state.counters["allocs max"] = static_cast<double>(worst);
}
// Several whole races per measurement: search, countdown, race and result.
BENCHMARK(BM_NormalRaceFrame)->Iterations(30000)->Unit(benchmark::kMicrosecond);

}  // namespace
