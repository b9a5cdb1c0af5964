// The store as a player meets it in the whole game: the menu's store button, a shirt tile and the
// buy button pressed with scripted touches, back to the menu, and a race run in the bought shirt;
// the bonus level's crowd in the shirt in use, from the launch on and after a change in the store.
#include <gtest/gtest.h>

#include <algorithm>


#include "characters/character_model.h"
#include "core/game_manager.h"
#include "core/game_scene.h"
#include "core/persisted_keys.h"
#include "core/player_pref_keys.h"
#include "engine/app/engine.h"
#include "engine/input/scripted_input.h"
#include "engine/render/platform.h"
#include "engine/store/key_value_store.h"
#include "engine/time/time.h"
#include "engine/ui/button.h"
#include "engine/ui/element.h"
#include "engine/ui/event_trigger.h"
#include "race/ai_controller.h"
#include "race/bonus_racers.h"
#include "race/character_base.h"
#include "race/game_play_manager.h"
#include "race/player_controller.h"
#include "race/race_scene.h"
#include "race/race_state.h"
#include "ui/game_play_ui.h"
#include "ui/main_menu_ui.h"
#include "ui/searching_ui.h"
#include "ui/store_item_script.h"
#include "ui/store_manager.h"
#include "ui/ui_manager.h"

namespace {

using At = engine::ScriptedInput::At;
using GameUI::StoreItemScript;
using GameUI::StoreItemType;
using GameUI::StoreManager;

class StoreFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
    persisted::AcceptTerm.Write(1);
    persisted::GoldCount.Write(kGold);
    Before();
    engine::PlatformSystems systems = engine::AddHeadlessSystems(*engine_);
    script_ = &systems.input->AddSource(std::make_unique<engine::ScriptedInput>());
    LoadGameScene(engine_->GetScene(), {{}, {}, {"BonusLevelOn=0"}, {}}, {});
    Step(4 * 60);  // past the loading overlay
  }
  /// Writes what a test's player had stored before this launch.
  virtual void Before() {}
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) engine_->RunFrame();
  }
  void Tap(const engine::ui::Element& e) {
    script_->Tap(At::Frame(engine::Time::FrameCount() + 1), e.ScreenRect().Center());
    Step(2);
  }
  GameUI::MainMenuUi& Menu() { return *GameUI::UiManager::Instance->mainMenuUi.Get(); }
  StoreManager& Store() { return *StoreManager::Instance.Get(); }

  // A shirt the player does not own, on the first screen of the grid.
  StoreItemScript* VisibleShirtForSale() {
    const GameUI::ItemTypeData& shirts = Store().typeDatas[0];
    const engine::ui::Rect view = shirts.itemContainer->ScreenRect();
    for (StoreItemScript* tile : shirts.Items) {
      const engine::Vec2 c = tile->Owner().ScreenRect().Center();
      const bool onScreen = view.Contains(c);
      if (onScreen && !StoreManager::IsItemPurchased(*tile) && tile->price <= kGold) return tile;
    }
    return nullptr;
  }

  static constexpr int kGold = 500;
  std::unique_ptr<engine::Engine> engine_ = std::make_unique<engine::Engine>();
  engine::ScriptedInput* script_ = nullptr;
};

TEST_F(StoreFlowTest, AShirtBoughtThroughTheStoreScreenIsWornInTheNextRace) {
  Tap(Menu().openStoreButton->Owner());
  ASSERT_TRUE(Store().IsShown());
  Tap(Store().typeDatas[0].tab->Owner());
  StoreItemScript* shirt = VisibleShirtForSale();
  ASSERT_NE(shirt, nullptr);
  Tap(shirt->Owner());
  EXPECT_EQ(Store().SelectedItem(), shirt);
  ASSERT_TRUE(Store().buyButton->Owner().ActiveInHierarchy());
  ASSERT_TRUE(Store().buyButton->IsInteractable());
  Tap(Store().buyButton->Owner());
  EXPECT_EQ(GameManager::Instance->GoldCount(), kGold - shirt->price);
  EXPECT_TRUE(PlayerPrefKeys::HoldsPurchasedItem(
      engine::Prefs::GetString(PlayerPrefKeys::PurchasedStoreItems(StoreItemType::Shirt)), shirt->itemId));
  EXPECT_EQ(StoreManager::ItemIdInUse(StoreItemType::Shirt), shirt->itemId);
  Tap(Menu().closeStoreButton->Owner());
  ASSERT_FALSE(Store().IsShown());

  // The menu's tap area starts the search; the countdown starts the race.
  GamePlayManager* race = GamePlayManager::Instance.Get();
  Tap(Menu().tapToStartTrigger->Owner());
  const int opponents = race->GetActivePlayerCount() - 1;
  const float longest = opponents * 2 * GameUI::SearchingUi::kMaxWait + GameUI::SearchingUi::kFinalWait +
                        4 * GameUI::GamePlayUi::kStepSeconds;
  Step(static_cast<int>(longest * 60) + 10);
  ASSERT_TRUE(race->isGameStarted);
  script_->Hold(At::Frame(engine::Time::FrameCount() + 1), At::Frame(engine::Time::FrameCount() + 120), {540, 900});
  Step(122);

  PlayerController& player = *PlayerController::Instance.Get();
  EXPECT_GT(player.CompletedPathLength(), 0.5f);  // it ran
  EXPECT_EQ(player.playerData.skinTexture, shirt->shirtTexture);
  EXPECT_EQ(player.playerData.skinColor, shirt->shirtColor);
  auto* model = player.SelectedCharacter()->GetComponent<CharacterModel>();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->ShirtTexture(), shirt->shirtTexture);
  // Nobody else wears it, and every opponent shows in its store shirt's colour.
  for (const auto& ref : race->actors) {
    auto* ai = dynamic_cast<AI::AIController*>(ref.Get());
    if (!ai || !ai->Visible()) continue;
    EXPECT_NE(ai->playerData.skinTexture, shirt->shirtTexture);
    StoreItemScript* worn = Store().GetItemDataFromTexture(ai->playerData.skinTexture.get());
    ASSERT_NE(worn, nullptr);
    EXPECT_EQ(ai->playerData.skinColor, worn->shirtColor);
  }
}

// A player at the start of season 3 (the bonus level is due) who wears shirt 8 since an earlier run.
class StoreBonusFlowTest : public StoreFlowTest {
 protected:
  void Before() override {
    persisted::CurrentSeason.Write(3);
    engine::Prefs::SetString(PlayerPrefKeys::PurchasedStoreItems(StoreItemType::Shirt), "_8_");
    engine::Prefs::SetInt(PlayerPrefKeys::StoreItemInUse(StoreItemType::Shirt), 8);
  }
  std::vector<engine::Texture*> CrowdShirts() {
    std::vector<engine::Texture*> shirts;
    auto* crowd = dynamic_cast<BonusRacers*>(GamePlayManager::Instance->bonusLevelCharactersController.Get());
    if (!crowd) return shirts;
    for (const auto& ref : crowd->AllActors())
      if (ActorControllerBase* racer = ref.Get()) shirts.push_back(racer->playerData.skinTexture.get());
    return shirts;
  }
};

TEST_F(StoreBonusFlowTest, TheBonusCrowdWearsTheShirtInUseAndTheNextOnePutOnInTheStore) {
  ASSERT_TRUE(RaceState::IsBonusLevel()) << "the bonus level is built behind the menu";
  StoreItemScript* eight = Store().GetItemWithData(StoreItemType::Shirt, 8);
  ASSERT_NE(eight, nullptr);
  std::vector<engine::Texture*> shirts = CrowdShirts();
  ASSERT_FALSE(shirts.empty());
  for (engine::Texture* shirt : shirts) EXPECT_EQ(shirt, eight->shirtTexture.get()) << "the stored shirt in use";

  // Another owned shirt put on through the store's tiles reaches the crowd at once.
  Tap(Menu().openStoreButton->Owner());
  ASSERT_TRUE(Store().IsShown());
  StoreItemScript* free = Store().GetItemWithData(StoreItemType::Shirt, 1);
  ASSERT_NE(free, nullptr);
  ASSERT_TRUE(StoreManager::IsItemPurchased(*free));
  Tap(free->Owner());
  ASSERT_EQ(StoreManager::ItemIdInUse(StoreItemType::Shirt), 1);
  for (engine::Texture* shirt : CrowdShirts()) EXPECT_EQ(shirt, free->shirtTexture.get()) << "the shirt put on";
}

}  // namespace
