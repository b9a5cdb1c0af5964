// A person at the window, with taps standing in for the main menu and the result screen: the
// whole road of a race, from the menu through the search and the held run to the next race.
#include "ui/menu_stand_in.h"

#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "core/game_scene.h"
#include "core/season_manager.h"
#include "engine/app/engine.h"
#include "engine/input/scripted_input.h"
#include "engine/render/platform.h"
#include "engine/store/key_value_store.h"
#include "race/actor_controller_base.h"
#include "race/game_play_manager.h"
#include "race/race_scene.h"

namespace {

using At = engine::ScriptedInput::At;

class MenuStandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
    engine::PlatformSystems systems = engine::AddHeadlessSystems(engine_);
    script_ = &systems.input->AddSource(std::make_unique<engine::ScriptedInput>());
    LoadGameScene(engine_.GetScene(), {{}, {}, {"BonusLevelOn=0"}, {}},
                  [](engine::Scene& scene) { scene.CreateObject("MenuStandIn").AddComponent<GameUI::MenuStandIn>(); });
  }

  engine::Engine engine_;
  engine::ScriptedInput* script_ = nullptr;
};

}  // namespace

TEST_F(MenuStandInTest, ATapStartsTheRaceAndTheHeldFingerRunsIt) {
  const engine::Vec2 centre{540, 960};
  // The loading wait is 3 s (180 frames); tap the menu at 4 s, then hold from 5 s on.
  script_->Tap(At::Time(4.0), centre).Hold(At::Time(5.0), At::Time(400.0), centre);
  engine_.RunFrames(4 * 60 + 5);
  GamePlayManager* race = GamePlayManager::Instance.Get();
  ASSERT_NE(race, nullptr);
  EXPECT_FALSE(race->isGameStarted) << "the search screen's wait comes first";
  engine_.RunFrames(static_cast<int>(GameUI::MenuStandIn::kSearchAndCountdown * 60) + 5);
  ASSERT_TRUE(race->isGameStarted);
  ActorControllerBase* player = race->actors.front().Get();
  ASSERT_NE(player, nullptr);
  float before = player->CompletedPathLength();
  engine_.RunFrames(120);
  EXPECT_GT(player->CompletedPathLength(), before + 1.0f) << "the held finger runs the player";
}
