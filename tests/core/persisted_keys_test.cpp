// The stored format: key names, absent values, the purchased-items text and the AI power clamps.

#include <gtest/gtest.h>

#include "core/persisted_keys.h"
#include "core/player_pref_keys.h"
#include "core_test.h"

namespace {

using coretest::CoreTest;
using GameUI::StoreItemType;

TEST_F(CoreTest, AnEmptyStoreReadsEveryAbsentValue) {
  EXPECT_EQ(SeasonManager::CurrentSeason(), 1);
  EXPECT_EQ(SeasonManager::CurrentStage(), 0);
  EXPECT_EQ(SeasonManager::LastPlayedBonusLevelSeason(), 0);
  EXPECT_EQ(GamePlayManager::AiPower(), 10);
  EXPECT_FALSE(GamePlayManager::AiStartValueTaken());
  EXPECT_EQ(persisted::Nickname.Read(), "Player1");
  EXPECT_EQ(persisted::GoldCount.Read(), 50);
  EXPECT_EQ(persisted::CompletedLevels.Read(), "-1");
  for (const persisted::IntKey& key : {persisted::RatUsShown, persisted::AcceptTerm, persisted::RaceAgainRVTime,
                                       persisted::GetCoinRVTime, persisted::FirstOpen, persisted::PlayTime})
    EXPECT_EQ(key.Read(), 0) << key.key;
  EXPECT_EQ(persisted::InterstitialSort.Read(), "3,1");
  EXPECT_EQ(persisted::ShowAdsMediumChance.Read(), 90);
  EXPECT_EQ(engine::Prefs::GetString(PlayerPrefKeys::PurchasedStoreItems(StoreItemType::Character)), "");
  // Reading never writes.
  EXPECT_FALSE(engine::Prefs::HasKey("CurrentSeason"));
  EXPECT_FALSE(engine::Prefs::HasKey("AiPower"));
}

TEST(PlayerPrefKeysTest, KeyNames) {
  EXPECT_EQ(PlayerPrefKeys::PurchasedStoreItems(StoreItemType::Shirt), "PurchasedStoreItems_Shirt");
  EXPECT_EQ(PlayerPrefKeys::PurchasedStoreItems(StoreItemType::Animation), "PurchasedStoreItems_Animation");
  EXPECT_EQ(PlayerPrefKeys::StoreItemInUse(StoreItemType::Character), "StoreItemInUse_Character");
  // The constant's name and the stored text differ. The text is what existing saves hold; changing
  // it would make a stored value read as absent.
  EXPECT_EQ(PlayerPrefKeys::LastPlayedBonusLevelSeason, "LastPlayedBonusLevel");
  EXPECT_EQ(persisted::LastPlayedBonusLevelSeason.key, PlayerPrefKeys::LastPlayedBonusLevelSeason);
}

// An item is stored as its id between two underscores and looked up in that form. "_1_" does not
// occur in "_11_", so item 1 is not taken for owned. Each token brings both of its underscores,
// which is why neighbours meet as "__".
TEST(PlayerPrefKeysTest, PurchasedItemsMatchWholeTokens) {
  std::string owned = PlayerPrefKeys::WithPurchasedItem("", 11);
  EXPECT_EQ(owned, "_11_");
  EXPECT_FALSE(PlayerPrefKeys::HoldsPurchasedItem(owned, 1));
  owned = PlayerPrefKeys::WithPurchasedItem(owned, 1);
  EXPECT_EQ(owned, "_11__1_");
  EXPECT_TRUE(PlayerPrefKeys::HoldsPurchasedItem(owned, 1));
  EXPECT_TRUE(PlayerPrefKeys::HoldsPurchasedItem(owned, 11));
  EXPECT_FALSE(PlayerPrefKeys::HoldsPurchasedItem(owned, 111));
  EXPECT_EQ(PlayerPrefKeys::WithPurchasedItem(owned, 1), "_11__1_");  // buying twice adds nothing
}

// The two clamps have different lower ends. Reading limits the value to 1 through MaxAiPower,
// writing to 0 through MaxAiPower, so writing -2 stores 0, which then reads as 1.
TEST_F(CoreTest, AiPowerIsClampedOnReadAndOnWrite) {
  struct Case {
    int stored;  // written straight into the store
    int reads;
  };
  for (Case c : {Case{0, 1}, Case{-4, 1}, Case{1, 1}, Case{55, 55}, Case{90, 90}, Case{200, 90}}) {
    // Goes past SetAiPower, whose clamp would keep 200 and -4 out of the store.
    engine::Prefs::SetInt("AiPower", c.stored);
    EXPECT_EQ(GamePlayManager::AiPower(), c.reads) << c.stored;
    EXPECT_EQ(engine::Prefs::GetInt("AiPower"), c.stored);  // a read does not correct the store
  }
  struct Write {
    int value;
    int stored;
  };
  for (Write w : {Write{95, 90}, Write{-2, 0}, Write{1 - 3, 0}, Write{42, 42}}) {
    GamePlayManager::SetAiPower(w.value);
    EXPECT_EQ(engine::Prefs::GetInt("AiPower"), w.stored) << w.value;
  }
  // The upper end is a tuning value and not a constant. Raised from 90 to 100, it has to apply to
  // both clamps: if either still used 90, the 100 written here would read back as 90.
  FirebaseController::MaxAiPower = 100;
  GamePlayManager::SetAiPower(100);
  EXPECT_EQ(GamePlayManager::AiPower(), 100);
}

}  // namespace
