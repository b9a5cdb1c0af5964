// Goal: a race HUD frame <= 30 us of CPU and 0 heap allocations per steady frame, release build.
// A HUD frame is what the race HUD costs on top of the race: the HUD's components taking the
// race's feed (leader bar, level bar, score) and the panels' canvas laid out and meshed again for
// the renderer. The game runs headless with the autoplay racing three racers; the game's own frame
// runs outside the timing, the canvas work that a windowed frame does before drawing inside it.
// "allocs/frame" counts the allocations of the whole steady racing frame, game and HUD together.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/game_scene.h"
#include "drivers/autoplay.h"
#include "engine/app/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/platform.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/canvas.h"
#include "race/game_play_manager.h"
#include "race/race_scene.h"
#include "support/alloc_counter.h"
#include "ui/ui_manager.h"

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
    GamePlayManager::OpponentCount = 2;
    while (!Racing()) engine_.RunFrame();
    canvas_ = GameUI::UiManager::Instance->Owner().GetComponent<engine::ui::Canvas>();
  }
  ~Game() { GamePlayManager::OpponentCount = -1; }

  bool Racing() const {
    GamePlayManager* race = GamePlayManager::Instance.Get();
    return race && race->isGameStarted && race->IsLevelInitialized();
  }
  void Frame() { engine_.RunFrame(); }
  /// The canvas work of a windowed frame: layout when something changed, then the mesh.
  size_t Canvas() {
    canvas_->UpdateLayout();
    return canvas_->DrawData().vertices.size();
  }

 private:
  engine::Engine engine_{engine::EngineConfig{}};
  engine::ui::Canvas* canvas_ = nullptr;
};

void BM_HudFrame(benchmark::State& state) {
  engine::Log::SetFilter(engine::LogLevel::Error);
  Game game;
  long long frames = 0, allocations = 0, worst = 0, canvasWorst = 0;
  for (auto _ : state) {
    state.PauseTiming();
    while (!game.Racing()) {
      game.Frame();
      game.Canvas();
    }
    long long before = benchsupport::Allocations();
    game.Frame();
    bool steady = game.Racing();
    long long afterFrame = benchsupport::Allocations();
    state.ResumeTiming();
    benchmark::DoNotOptimize(game.Canvas());
    state.PauseTiming();
    if (steady) canvasWorst = std::max(canvasWorst, benchsupport::Allocations() - afterFrame);
    // The frame that ends a race (results, rewards) is not a steady one.
    if (steady) {
      long long made = benchsupport::Allocations() - before;
      ++frames;
      allocations += made;
      worst = std::max(worst, made);
      if (made && std::getenv("HUD_BENCH_VERBOSE"))
        std::fprintf(stderr, "frame %lld: %lld allocations (%lld in the canvas)\n", frames, made, benchsupport::Allocations() - afterFrame);
    }
    state.ResumeTiming();
  }
  state.counters["racing frames"] = static_cast<double>(frames);
  state.counters["allocs/frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  state.counters["allocs max"] = static_cast<double>(worst);
  state.counters["canvas allocs max"] = static_cast<double>(canvasWorst);
}
BENCHMARK(BM_HudFrame)->Iterations(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
