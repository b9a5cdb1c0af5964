// Goal: recording a race costs <= 1 us of CPU per 60 Hz frame and allocates nothing in a steady
// racing frame (release build). The game is a normal race (the player and two AI racers, driven by
// the autoplay) recorded as `race --record` records it.
//
// BM_RecordingPerFrame times (counter "recorder us/frame") the recorder's own work in each frame (the driver slot it opens and
// closes, and its end of frame: frame length, the player's pose, the state hash when due) with a
// clock around each call; the touch callbacks it gets inside the frame are a comparison and an
// append, too small to time one by one, and are included in BM_RecordedRaceFrame, the whole frame
// with recording on, to be read against race_manager_bench's unrecorded one. "allocs/frame"
// counts every heap allocation of a steady racing frame while recording, the race's own included
// (the same game as race_manager_bench's, so the same figure when recording adds none);
// "recorder allocs/frame" counts those made in the recorder's own calls (goal 0).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "core/game_scene.h"
#include "drivers/autoplay.h"
#include "engine/app/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input_system.h"
#include "engine/render/platform.h"
#include "engine/store/key_value_store.h"
#include "race/game_play_manager.h"
#include "race/race_scene.h"
#include "replay/replay_recorder.h"
#include "replay/replay_slot.h"
#include "support/alloc_counter.h"

namespace {

using Clock = std::chrono::steady_clock;

class RecordedGame {
 public:
  RecordedGame() : recorder_(5, {}) {
    engine::Random::InitState(5);
    engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
    engine::AddHeadlessSystems(engine_);
    GameStartOptions options;
    options.tunes = {"BonusLevelOn=0"};
    AutoplayOptions autoplay;
    autoplay.seasons = 1000000;
    LoadGameScene(engine_.GetScene(), options, [this, autoplay](engine::Scene& scene) {
      scene.CreateObject("Open").AddComponent<replay::ReplaySlot>([this] { Timed([this] { recorder_.OpenDriverSlot(); }); });
      scene.CreateObject("Autoplay").AddComponent<RaceAutoplay>(autoplay);
      scene.CreateObject("Close").AddComponent<replay::ReplaySlot>([this] { Timed([this] { recorder_.CloseDriverSlot(); }); });
      recorder_.Begin(engine::InputSystem::Current(), 1080, 1920);
    });
    GamePlayManager::OpponentCount = 2;
    while (!Racing()) Frame();
  }
  ~RecordedGame() { GamePlayManager::OpponentCount = -1; }

  bool Racing() const {
    GamePlayManager* race = GamePlayManager::Instance.Get();
    return race && race->isGameStarted && race->IsLevelInitialized();
  }
  bool Ranked() const {
    GamePlayManager* race = GamePlayManager::Instance.Get();
    return race && race->IsRaceRanked();
  }
  /// One frame; returns the seconds the recorder spent in it.
  double Frame() {
    spent_ = 0;
    recorderAllocations_ = 0;
    engine_.RunFrame();
    Timed([this] { recorder_.EndFrame(); });
    return spent_;
  }
  /// Heap allocations made in the recorder's calls of the last frame.
  long long RecorderAllocations() const { return recorderAllocations_; }

 private:
  template <typename F>
  void Timed(F f) {
    long long allocations = benchsupport::Allocations();
    auto start = Clock::now();
    f();
    spent_ += std::chrono::duration<double>(Clock::now() - start).count();
    recorderAllocations_ += benchsupport::Allocations() - allocations;
  }

  engine::Engine engine_{engine::EngineConfig{}};
  replay::ReplayRecorder recorder_;
  double spent_ = 0;
  long long recorderAllocations_ = 0;
};

void BM_RecordingPerFrame(benchmark::State& state) {
  engine::Log::SetFilter(engine::LogLevel::Error);
  RecordedGame game;
  long long frames = 0, steadyFrames = 0, allocations = 0, worst = 0, recorderAllocations = 0;
  double spent = 0;
  for (auto _ : state) {
    bool racing = game.Racing(), rankedBefore = game.Ranked();
    long long before = benchsupport::Allocations();
    benchsupport::ArmSites();
    spent += game.Frame();
    ++frames;
    // A race's first and last frames, and the frame its player's finish ranks it, are not steady ones.
    bool steady = racing && game.Racing() && game.Ranked() == rankedBefore;
    benchsupport::DisarmSites(steady);
    if (!steady) continue;
    ++steadyFrames;
    long long made = benchsupport::Allocations() - before;
    allocations += made;
    worst = std::max(worst, made);
    recorderAllocations += game.RecorderAllocations();
  }
  state.counters["allocs/frame"] = steadyFrames ? static_cast<double>(allocations) / static_cast<double>(steadyFrames) : 0.0;
  state.counters["allocs max"] = static_cast<double>(worst);
  state.counters["recorder allocs/frame"] =
      steadyFrames ? static_cast<double>(recorderAllocations) / static_cast<double>(steadyFrames) : 0.0;
  state.counters["recorder us/frame"] = frames ? spent * 1e6 / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_RecordingPerFrame)->Iterations(30000)->Unit(benchmark::kMicrosecond);

void BM_RecordedRaceFrame(benchmark::State& state) {
  engine::Log::SetFilter(engine::LogLevel::Error);
  RecordedGame game;
  for (auto _ : state) game.Frame();
}
BENCHMARK(BM_RecordedRaceFrame)->Iterations(30000)->Unit(benchmark::kMicrosecond);

}  // namespace
