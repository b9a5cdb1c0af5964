// The store's coin button over the simulated networks: shown only while a rewarded video is
// loaded; a video watched to its end gives 75 gold and counts one "GetCoinRVTime", one closed
// early gives and counts nothing.

#include <gtest/gtest.h>

#include "ads/ads_fixture.h"
#include "core/game_manager.h"
#include "core/persisted_keys.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/element.h"
#include "ui/store_builder.h"
#include "ui/store_catalog.h"
#include "ui/store_manager.h"

namespace {

using adstest::AdsTest;
using adstest::NetworkIds;
using GameUI::StoreManager;

// One default item per category is enough to build the store, since the test only uses the coin
// button.
constexpr const char* kItems = R"({
  "shirts": [{"itemId": 0, "name": "Zero", "defaultItem": true, "shirtColor": [0.95, 0.55, 0.15]}],
  "dances": [{"itemId": 0, "name": "Wave", "defaultItem": true, "animationClipId": 0}],
  "characters": [{"itemId": 0, "name": "Bean", "defaultItem": true, "characterPrefabId": 0}]
})";

class StoreCoinTest : public AdsTest {
 protected:
  // The GameManager with its gold exists before the store is built and initialised, and one step
  // runs before the store is handed back.
  StoreManager& OpenStore(int gold) {
    AddPhysicsWorld();
    game_ = &Create("GameManager").AddComponent<GameManager>();
    game_->SetGoldCount(gold);
    engine::GameObject& ui = Create("Ui");
    auto& canvas = ui.AddComponent<engine::ui::Canvas>();
    engine::ui::Element& overlay = canvas.Root().AddChild("store");
    StoreManager& store =
        GameUI::BuildStore(Scene(), ui.GetTransform(), overlay, GameUI::StoreCatalog::Parse(kItems, "test items"));
    store.InitializeStore();
    Step();
    return store;
  }
  bool CoinShown(const StoreManager& store) { return store.coinRewardButton->Owner().ActiveSelf(); }

  // A plain pointer to a component that belongs to the scene, null until OpenStore has run.
  GameManager* game_ = nullptr;
};

// Follows one store through a watched video and one closed early. Starting from 100 gold, the
// first brings 75 and makes 175; the second must leave both the gold and the counter as they are.
TEST_F(StoreCoinTest, AWatchedCoinVideoGivesSeventyFiveGoldAndAClosedOneNothing) {
  InstallNetworks();
  GameAds& ads = CreateAds();
  StoreManager& store = OpenStore(100);
  ASSERT_NE(store.coinRewardButton, nullptr);
  store.Show(true);
  EXPECT_FALSE(CoinShown(store)) << "no video loaded before the settings arrive";
  // The store is closed while the settings load and opened again afterwards, so the button is
  // judged by the state at the second opening.
  store.Show(false);

  ads.LoadSettingSuccess(NetworkIds());
  StepSeconds(1.0f);
  ASSERT_TRUE(ads.GetReloadedRewarded());
  store.Show(true);
  ASSERT_TRUE(CoinShown(store));

  store.coinRewardButton->onClick.Invoke();
  ASSERT_TRUE(Overlay().Showing());
  WatchAndClose(kAdvertSeconds + 0.1f);
  EXPECT_EQ(game_->GoldCount(), 175);
  EXPECT_EQ(persisted::GetCoinRVTime.Read(), 1);

  // The first video is used up, so the second half needs a fresh one; without it the click would
  // prove nothing about closing early.
  ASSERT_TRUE(ads.GetReloadedRewarded()) << "reloaded after the video";
  store.coinRewardButton->onClick.Invoke();
  ASSERT_TRUE(Overlay().Showing());
  WatchAndClose(kAdvertSeconds / 2);
  EXPECT_EQ(game_->GoldCount(), 175);
  EXPECT_EQ(persisted::GetCoinRVTime.Read(), 1);

  // A reward arriving after the close is not the store's any more.
  GameAds::OnWatchVideoGiftEvent.Invoke();
  EXPECT_EQ(game_->GoldCount(), 175);
}

}  // namespace
