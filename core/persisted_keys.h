#pragma once
// Every fixed key of the key-value store, declared once with its type and its absent value.
// There is no file of the game's own and no migration: an absent key reads as the value here.
// Readers pass these defaults; writers write through at the moment a value changes.
//
// Not listed: the per-type store keys (PlayerPrefKeys::PurchasedStoreItems / StoreItemInUse, whose
// absent values come from the store's data), "AiPower" (absent = the tuning value AIStartValue,
// see GamePlayManager::AiPower) and the keys the publisher settings add as <name>_String and
// <name>_Int.

#include <string_view>

#include "engine/store/key_value_store.h"

namespace persisted {

struct IntKey {
  std::string_view key;
  int absent;
  int Read() const { return engine::Prefs::GetInt(key, absent); }
  void Write(int value) const { engine::Prefs::SetInt(key, value); }
};

struct StringKey {
  std::string_view key;
  std::string_view absent;
  std::string Read() const { return engine::Prefs::GetString(key, absent); }
  void Write(std::string_view value) const { engine::Prefs::SetString(key, value); }
};

// Progress and player.
inline constexpr StringKey Nickname{"Nickname", "Player1"};
inline constexpr IntKey GoldCount{"GoldCount", 50};
/// Decimal level ids joined by "," in completion order, the sentinel -1 first ("-1,0,1").
inline constexpr StringKey CompletedLevels{"CompletedLevels", "-1"};
inline constexpr IntKey CurrentSeason{"CurrentSeason", 1};
inline constexpr IntKey CurrentStage{"CurrentStage", 0};
inline constexpr IntKey LastPlayedBonusLevelSeason{"LastPlayedBonusLevel", 0};
inline constexpr IntKey AiStartValueTaken{"AiStartValueTaken", 0};
inline constexpr IntKey RatUsShown{"ratUsShown", 0};
inline constexpr IntKey AcceptTerm{"AcceptTerm", 0};
inline constexpr IntKey RaceAgainRVTime{"RaceAgainRVTime", 0};
inline constexpr IntKey GetCoinRVTime{"GetCoinRVTime", 0};

// Publisher and adverts. The publisher settings write these on the first run (when "FirstOpen" is
// not 1, after which it is 1); the absent values below are those first-run values, so a reader
// sees the same before and after that write.
inline constexpr IntKey FirstOpen{"FirstOpen", 0};
inline constexpr IntKey PlayTime{"PlayTime", 0};
inline constexpr IntKey RunningAds{"RunningAds", 0};
inline constexpr IntKey RemoveAds{"RemoveAds", 0};
inline constexpr StringKey AdmobBannerId{"AdmobBannerId_String", ""};
inline constexpr StringKey AdmobInterstitialId{"AdmobInterstitialId_String", ""};
inline constexpr StringKey AdmobRewardedId{"AdmobRewardedId_String", ""};
inline constexpr StringKey AdmobAppId{"AdmobAppId_String", ""};
/// The AppLovin SDK key is a build setting supplied by whoever publishes the game; no key is built
/// into the program.
inline constexpr StringKey ApplovinId{"ApplovinId_String", ""};
inline constexpr StringKey FanBannerId{"FAN_BannerId_String", ""};
inline constexpr StringKey FanInterstitialId{"FAN_InterstitialId_String", ""};
inline constexpr StringKey BannerCategory{"BannerCategory_String", "1"};
inline constexpr StringKey InterstitialSort{"InterstitialSort_String", "3,1"};
inline constexpr StringKey RewardedSort{"RewardedSort_String", "2,1"};
inline constexpr StringKey ShowAdsLow{"ShowAdsLow_String", "0,2"};
inline constexpr IntKey ShowAdsLowChance{"ShowAdsLow_Int", 80};
inline constexpr StringKey ShowAdsMedium{"ShowAdsMedium_String", "2,10"};
inline constexpr IntKey ShowAdsMediumChance{"ShowAdsMedium_Int", 90};
inline constexpr StringKey ShowAdsHigh{"ShowAdsHigh_String", "10"};
inline constexpr IntKey ShowAdsHighChance{"ShowAdsHigh_Int", 100};
inline constexpr StringKey RatingUrl{"Rating_Url_String", ""};

// Online services. The id the game-backend knows this installation by: random, made on the first
// login (online/device_identity.h); absent until then.
inline constexpr StringKey BackendDeviceId{"BackendDeviceId", ""};

// The player's settings (the settings panel): 1 = on. The music volume is in percent (0 … 100).
inline constexpr IntKey SoundOn{"SoundOn", 1};
inline constexpr IntKey MusicVolume{"MusicVolume", 100};
inline constexpr IntKey VibrationOn{"VibrationOn", 1};
/// Shape marks beside the racers' colours on the leader bar and the result rows.
inline constexpr IntKey ColorBlindMarks{"ColorBlindMarks", 0};

}  // namespace persisted
