#pragma once
// Fixture of the game-core tests: a headless scene, a fresh in-memory store, the tuning values at
// their initial values, and the log's warnings captured.

#include <memory>
#include <string>
#include <vector>

#include "core/firebase_controller.h"
#include "core/game_manager.h"
#include "core/season_manager.h"
#include "engine/core/log.h"
#include "engine/store/key_value_store.h"
#include "levels/level_data.h"
#include "race/game_play_manager.h"
#include "support/scene_test.h"
#include "util/basic_coroutine_handler.h"

namespace coretest {

/// Levels with ids 0 .. count-1 in every list, one stage each (the stage is the id + 1000).
inline std::shared_ptr<LevelData> NumberedLevels(int count) {
  auto data = std::make_shared<LevelData>();
  for (LevelPtrList* list : {&data->generatedLevelsWith2Stages, &data->generatedLevelsWith3Stages,
                             &data->generatedLevelsWith2and3Stages})
    for (int i = 0; i < count; ++i) {
      auto level = std::make_shared<Level>();
      level->levelId = i;
      level->obstacleIds = {1000 + i};
      list->push_back(level);
    }
  return data;
}

/// Catalogue ids in order.
inline std::vector<int> Ids(const LevelPtrList& levels) {
  std::vector<int> ids;
  for (const LevelPtr& l : levels) ids.push_back(l->levelId);
  return ids;
}

class CoreTest : public testsupport::SceneTest {
 protected:
  void SetUp() override {
    engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
    FirebaseController::RestoreInitialValues();
    SeasonManager::Instance().RestartBonusLevel = false;
    SeasonManager::Instance().GameFinishState = GameFinishState::Failed;
    oldSink_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view text) {
      if (level >= engine::LogLevel::Warning) warnings.emplace_back(text);
    });
  }
  void TearDown() override {
    testsupport::SceneTest::TearDown();
    engine::Log::SetSink(oldSink_);
  }

  /// The long-lived managers of a game scene, with `data` as the level-generation asset; no race
  /// manager, so the game core runs alone. `InitGame` is left to the test.
  GameManager& CreateGame(std::shared_ptr<LevelData> data = NumberedLevels(100)) {
    Create("BasicCoroutineHandler").AddComponent<ToolScripts::BasicCoroutineHandler>();
    engine::GameObject& managers = Create("GameManager");
    managers.AddComponent<FirebaseController>();
    GameManager& game = managers.AddComponent<GameManager>();
    game.levelData = std::move(data);
    return game;
  }
  /// CreateGame, one frame for the components' start, then InitGame.
  GameManager& StartGame(std::shared_ptr<LevelData> data = NumberedLevels(100)) {
    GameManager& game = CreateGame(std::move(data));
    Step();
    game.InitGame();
    return game;
  }

  std::vector<std::string> warnings;

 private:
  engine::Log::Sink oldSink_;
};

}  // namespace coretest
