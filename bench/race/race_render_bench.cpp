// Rendering the game's own level: the game as the race executable assembles it (start-up, the
// race scene, the autoplay driving the racers) in a 5-stage level, drawn through SDL's offscreen
// driver (EGL on Mesa's llvmpipe), release build. Goals, CPU time per frame:
//   BM_GameLevelSubmit   the renderer's Render() (draw list and GL calls)     <= 2 ms
//     "engine us"        of which the engine's own work (culling, sorting,
//                        batching, instance data: the draw list, timed
//                        alone in CPU time)                                  <= 100 us
//     "draws"            draw calls per frame (reported)
//   BM_WindowFrameThreeRacers/100  a whole frame of a three-racer race at the phone's full
//                      1080 x 1920 (/50: half of each side), simulation, drawing and the wait for
//                      the frame to reach the pixels, in real time: the window's frame rate
//                      ("fps"; goal 60, reported, since a loaded machine's software renderer
//                      cannot promise it), the frame times ("frame ms mean", "frame ms p99",
//                      "frame ms max"; 60 fps needs the 99th percentile within 16.7 ms) and the
//                      main thread's share ("main thread ms")
// Skips without a GL context.
//
// Under callgrind the submission's instructions are counted on the main thread alone (the
// software renderer's own threads fill the pixels and are not collected): with
// RACE_BENCH_CALLGRIND_FRAMES=N, BM_GameLevelSubmit first submits N frames inside MeasuredSubmits
// (bench/run does):
//   RACE_BENCH_CALLGRIND_FRAMES=30 valgrind --tool=callgrind --collect-atstart=no
//       --toggle-collect='*MeasuredSubmits*' race_render_bench --benchmark_filter=GameLevel

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/game_scene.h"
#include "drivers/autoplay.h"
#include "engine/app/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "engine/render/platform.h"
#include "engine/render/render_settings.h"
#include "engine/store/key_value_store.h"
#include "levels/level_manager.h"
#include "race/game_play_manager.h"
#include "race/race_scene.h"
#include "render/draw_list.h"

namespace {

constexpr int kLevelStages = 5;
constexpr int kWarmUpFrames = 10;

int CallgrindFrames() {
  const char* text = std::getenv("RACE_BENCH_CALLGRIND_FRAMES");
  return text ? std::max(0, std::atoi(text)) : 0;
}

// CPU time of this thread: the machine's other work does not count, as in the benchmark's own
// CPU column.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Fixed frame times, as headless runs have; the window still draws.
engine::EngineConfig Headless() {
  engine::EngineConfig config;
  config.headless = true;
  return config;
}

class DrawnGame {
 public:
  /// `scale` of the phone's screen; `opponents` AI racers (-1: as the season has them).
  explicit DrawnGame(float scale = 0.5f, int opponents = -1) {
    GamePlayManager::OpponentCount = opponents;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::Random::InitState(5);
    engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
    engine::WindowConfig wc;
    wc.title = "race render bench";
    wc.scale = scale;  // the submission's cost does not depend on the pixels; the setup runs faster
    systems_ = engine::AddWindowedSystems(engine_, wc, &error);
    if (!systems_.window) return;
    GameStartOptions options;
    // Three obstacle stages between start and finish, and no fun stage among them.
    options.tunes = {"BonusLevelOn=0", "StageCountInLevel=3", "FunStageFrequency=0"};
    AutoplayOptions autoplay;
    autoplay.seasons = 1000000;
    LoadGameScene(engine_.GetScene(), options,
                  [autoplay](engine::Scene& scene) { scene.CreateObject("Autoplay").AddComponent<RaceAutoplay>(autoplay); });
    // The first race, two seconds after its start. The frames up to there are not drawn, as in a
    // screenshot run; the last few are, so that meshes, textures and shader variants are made
    // before anything is timed.
    engine_.SetDrawing(false);
    for (int frame = 0; frame < 60 * 60 && !ready(); ++frame) engine_.RunFrame();
    for (int frame = 0; frame < 120 && ready(); ++frame) {
      engine_.SetDrawing(frame >= 120 - kWarmUpFrames);
      engine_.RunFrame();
    }
    ok = ready();
  }
  ~DrawnGame() {
    engine::RenderSettings::Reset();
    GamePlayManager::OpponentCount = -1;
  }

  bool ready() const {
    GamePlayManager* race = GamePlayManager::Instance.Get();
    LevelManager* levels = LevelManager::Instance.Get();
    return race && race->isGameStarted && race->IsLevelInitialized() && levels &&
           levels->StageCountPlaced() == kLevelStages;
  }

  engine::Engine& Engine() { return engine_; }
  engine::RenderSystem& Renderer() { return *systems_.renderer; }

  bool ok = false;
  std::string error;

 private:
  engine::Engine engine_{Headless()};
  engine::PlatformSystems systems_;
};

[[gnu::noinline]] void MeasuredSubmits(DrawnGame& game, int frames) {
  for (int frame = 0; frame < frames; ++frame) game.Renderer().Render();
}

void BM_GameLevelSubmit(benchmark::State& state) {
  engine::Log::SetFilter(engine::LogLevel::Error);
  DrawnGame game;
  if (!game.ok) {
    state.SkipWithError(("no 5-stage race drawn through the offscreen driver " + game.error).c_str());
    return;
  }
  const int callgrindFrames = CallgrindFrames();
  if (int frames = callgrindFrames) {
    // Each submission's frame is presented and simulated outside the measured function.
    for (int frame = 0; frame < frames; ++frame) {
      MeasuredSubmits(game, 1);
      game.Renderer().EndFrame();
      game.Engine().RunFrame();
    }
    state.counters["callgrind frames"] = frames;
  }
  engine::DrawList list;
  double listSeconds = 0;
  long long frames = 0;
  for (auto _ : state) {
    if (callgrindFrames) continue;  // the counted frames above are the figure; the timed ones would take minutes
    game.Renderer().Render();
    state.PauseTiming();
    // The rest of the frame (simulation, present) is not the renderer's submission.
    game.Renderer().EndFrame();
    if (const engine::Camera* camera = engine::Camera::Main()) {
      double start = ThreadSeconds();
      list.Build(*camera, 9.0f / 16.0f);
      listSeconds += ThreadSeconds() - start;
      benchmark::DoNotOptimize(list.Batches().data());
      ++frames;
    }
    game.Engine().RunFrame();
    state.ResumeTiming();
  }
  const engine::RenderStats& s = game.Renderer().Stats();
  state.counters["draws"] = s.drawCalls;
  state.counters["objects"] = s.visibleObjects;
  state.counters["instances"] = s.instances;
  state.counters["engine us"] = frames ? listSeconds * 1e6 / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_GameLevelSubmit)->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_WindowFrameThreeRacers(benchmark::State& state) {
  engine::Log::SetFilter(engine::LogLevel::Error);
  DrawnGame game(static_cast<float>(state.range(0)) / 100.0f, 2);
  GamePlayManager* race = GamePlayManager::Instance.Get();
  if (!game.ok || !race || race->GetActivePlayerCount() != 3) {
    state.SkipWithError(("no three-racer race drawn through the offscreen driver " + game.error).c_str());
    return;
  }
  double renderSeconds = 0;
  std::vector<double> frameMs;
  frameMs.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    double start = ThreadSeconds();
    auto wallStart = std::chrono::steady_clock::now();
    game.Engine().RunFrame();
    frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count());
    renderSeconds += ThreadSeconds() - start;
  }
  double perFrame = state.iterations() ? renderSeconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["main thread ms"] = perFrame * 1e3;
  if (!frameMs.empty()) {
    // The frame times a player feels: the mean, and the slow frames (99th percentile, worst).
    double sum = 0;
    for (double ms : frameMs) sum += ms;
    std::sort(frameMs.begin(), frameMs.end());
    size_t p99 = (frameMs.size() * 99 + 99) / 100 - 1;
    state.counters["frame ms mean"] = sum / static_cast<double>(frameMs.size());
    state.counters["frame ms p99"] = frameMs[std::min(p99, frameMs.size() - 1)];
    state.counters["frame ms max"] = frameMs.back();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draws"] = game.Renderer().Stats().drawCalls;
}
// At the full size, and at half the size (a quarter of the pixels), which tells the cost of
// filling pixels from the cost of everything else.
BENCHMARK(BM_WindowFrameThreeRacers)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(240)->UseRealTime();

}  // namespace
