// Start-up cost: InitGame over a catalogue of 100 generated levels. Goal: <= 1 ms.
// It parses the tuned level list, copies the generated list, places the tuned levels, reads the
// completed levels and the gold from the store, and raises the start-up event.

#include <benchmark/benchmark.h>

#include <memory>

#include "core/firebase_controller.h"
#include "core/game_manager.h"
#include "engine/app/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/store/key_value_store.h"
#include "levels/level_data.h"
#include "race/game_play_manager.h"
#include "util/basic_coroutine_handler.h"

namespace {

void BM_InitGame100Levels(benchmark::State& state) {
  engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
  engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
  // A played-in store: 30 completed levels, tuned levels in play order, one exclusion.
  std::string completed = "-1";
  for (int i = 0; i < 30; ++i) completed += "," + std::to_string(i);
  engine::Prefs::SetString("CompletedLevels", completed);
  FirebaseController::RestoreInitialValues();
  FirebaseController::LevelList = "104,101,110,132";
  FirebaseController::ExcludedLevelIds = "7";

  engine::Random::InitState(1);
  auto data = std::make_shared<LevelData>();
  const std::vector<StageTemplateInfo> stages = {{1, StageDirection::Straight}, {2, StageDirection::Right},
                                                 {3, StageDirection::Left}, {4, StageDirection::Straight}};
  data->GenerateLevelData(stages);

  engine::Engine engine;
  engine.GetScene().CreateObject("handler").AddComponent<ToolScripts::BasicCoroutineHandler>();
  engine.GetScene().CreateObject("race").AddComponent<GamePlayManager>();
  GameManager& game = engine.GetScene().CreateObject("game").AddComponent<GameManager>();
  game.levelData = data;
  engine.RunFrame();

  for (auto _ : state) {
    game.InitGame();
    benchmark::DoNotOptimize(game.allLevels.data());
  }
  state.counters["catalogue"] = static_cast<double>(game.allLevels.size());
  engine.GetScene().Clear();
  engine::Log::SetSink({});
}
BENCHMARK(BM_InitGame100Levels)->Unit(benchmark::kMicrosecond);

}  // namespace
