#pragma once
// A game scene that plays bonus levels one after another, led by the autoplay: every level built
// is the bonus level. For the bonus benchmark and the survivors statistics.

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "bonus/position_finder.h"
#include "core/game_manager.h"
#include "core/game_scene.h"
#include "core/season_manager.h"
#include "drivers/autoplay.h"
#include "engine/app/engine.h"
#include "engine/core/random.h"
#include "engine/render/platform.h"
#include "engine/store/key_value_store.h"
#include "race/game_play_manager.h"
#include "race/race_scene.h"
#include "race/race_state.h"

namespace benchsupport {

/// A crowd file of `n` racers in rows of five, 1.2 apart.
inline std::string WriteCrowd(int n) {
  nlohmann::json racers = nlohmann::json::array();
  for (int i = 0; i < n; ++i)
    racers.push_back({{"slot", {-2.4 + 1.2 * (i % 5), 0.0, 0.6 - 1.2 * (i / 5)}}});
  std::string path = (std::filesystem::temp_directory_path() / ("bonus_bench_crowd_" + std::to_string(n) + ".json")).string();
  std::ofstream(path) << nlohmann::json{{"racers", racers}}.dump();
  return path;
}

class BonusGame {
 public:
  explicit BonusGame(int crowd, uint32_t seed = 5) {
    engine::Random::InitState(seed);
    engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
    engine::AddHeadlessSystems(engine_);
    AutoplayOptions autoplay;
    autoplay.seasons = 1000000;
    RaceSceneOptions race;
    // 0: the authored crowd of content/bonus/crowd.json.
    if (crowd > 0) race.bonusCrowdPath = WriteCrowd(crowd);
    // The first level built is the bonus level, and every one after it (see Frame).
    SeasonManager::Instance().RestartBonusLevel = true;
    LoadGameScene(engine_.GetScene(), GameStartOptions{},
                  [autoplay](engine::Scene& scene) { scene.CreateObject("Autoplay").AddComponent<RaceAutoplay>(autoplay); },
                  race);
    while (!Playing()) Frame();
  }
  ~BonusGame() { SeasonManager::Instance().RestartBonusLevel = false; }

  bool Playing() const {
    GamePlayManager* race = GamePlayManager::Instance.Get();
    PositionFinder* finder = PositionFinder::instance.Get();
    return race && race->isGameStarted && RaceState::IsBonusLevel() && finder && !finder->ResultReported();
  }
  void Frame() {
    engine_.RunFrame();
    // Leaving a bonus level builds a normal one; the next bonus level is built in its place.
    GamePlayManager* race = GamePlayManager::Instance.Get();
    GameManager* game = GameManager::Instance.Get();
    if (race && game && race->IsLevelInitialized() && !race->isGameStarted && !RaceState::IsBonusLevel()) {
      SeasonManager::Instance().RestartBonusLevel = true;
      race->InitializeLevel(0, game->GetCurrentLevelData());
    }
  }
  /// The racers' states, to tell a steady frame from one in which something happened.
  std::array<int, 6> States() const {
    std::array<int, 6> counts{};
    if (PositionFinder* finder = PositionFinder::instance.Get())
      for (const BonucActor& a : finder->players) ++counts[static_cast<size_t>(a.playerState)];
    return counts;
  }

 private:
  engine::Engine engine_{engine::EngineConfig{}};
};

}  // namespace benchsupport
