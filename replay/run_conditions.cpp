/*
 * Reads the tuning and the stored progress a run starts from, and turns them into plain pairs that
 * a recording can hold. Tuning is read from the static values of FirebaseController as text, which
 * can then be compared with another set or written out as "name=value". Progress is copied from
 * the installed store by a fixed list of keys and written back into whichever store is installed
 * at that moment. A replay that is to leave the player's store alone must therefore install its
 * own before the restore.
 */
#include "replay/run_conditions.h"

#include <fmt/format.h>

#include <climits>
#include <map>

#include "core/firebase_controller.h"
#include "core/persisted_keys.h"
#include "core/player_pref_keys.h"
#include "engine/store/key_value_store.h"

namespace replay {

namespace {

using FC = FirebaseController;

// The overloads are chosen by the exact type of the argument. A bare string literal would land
// here, since pointer to bool is a standard conversion and beats the one to std::string.
std::string Text(bool v) { return v ? "1" : "0"; }
std::string Text(int32_t v) { return std::to_string(v); }
// Nine significant digits bring every float back to itself.
std::string Text(float v) { return fmt::format("{:.9g}", v); }
// Text passes through unchanged; the overload lets the tuning table treat every value alike.
std::string Text(const std::string& v) { return v; }

// The snapshot sees just the keys listed here: a progress key left out is dropped from recordings
// without any message. The views are copied into strings, so the result owns its text.
std::vector<std::string> StoreKeys() {
  std::vector<std::string> keys;
  for (std::string_view k :
       {persisted::Nickname.key, persisted::GoldCount.key, persisted::CompletedLevels.key,
        persisted::CurrentSeason.key, persisted::CurrentStage.key, persisted::LastPlayedBonusLevelSeason.key,
        persisted::AiStartValueTaken.key, persisted::RatUsShown.key, persisted::AcceptTerm.key,
        persisted::RaceAgainRVTime.key, persisted::GetCoinRVTime.key, persisted::FirstOpen.key,
        persisted::PlayTime.key, persisted::RunningAds.key, persisted::RemoveAds.key, persisted::AdmobBannerId.key,
        persisted::AdmobInterstitialId.key, persisted::AdmobRewardedId.key, persisted::AdmobAppId.key,
        persisted::ApplovinId.key, persisted::FanBannerId.key, persisted::FanInterstitialId.key,
        persisted::BannerCategory.key, persisted::InterstitialSort.key, persisted::RewardedSort.key,
        persisted::ShowAdsLow.key, persisted::ShowAdsLowChance.key, persisted::ShowAdsMedium.key,
        persisted::ShowAdsMediumChance.key, persisted::ShowAdsHigh.key, persisted::ShowAdsHighChance.key,
        persisted::RatingUrl.key, persisted::BackendDeviceId.key, PlayerPrefKeys::AiPower})
    keys.emplace_back(k);
  // Each item type has two keys of its own, so the three types add six. A new type has to be added
  // to this list by hand.
  for (auto type : {GameUI::StoreItemType::Shirt, GameUI::StoreItemType::Animation, GameUI::StoreItemType::Character}) {
    keys.push_back(PlayerPrefKeys::PurchasedStoreItems(type));
    keys.push_back(PlayerPrefKeys::StoreItemInUse(type));
  }
  return keys;
}

}  // namespace

// The names are the identity of a value when two sets are compared. After a rename, an older
// recording reports the value twice: the new name as not recorded and the old one as no longer a
// tuning value.
RunConditions::Tuning RunConditions::TuningInForce() {
  return {{"LevelFailedPoint", Text(FC::LevelFailedPoint)},
          {"LevelSucceededPoint", Text(FC::LevelSucceededPoint)},
          {"FinishLevelWhenLast", Text(FC::FinishLevelWhenLast)},
          {"DynamicThemeOn", Text(FC::DynamicThemeOn)},
          {"LevelInfo", Text(FC::LevelInfo)},
          {"StartFromRandomLevels", Text(FC::StartFromRandomLevels)},
          {"ExcludedLevelIds", Text(FC::ExcludedLevelIds)},
          {"LevelList", Text(FC::LevelList)},
          {"BonusModeFrequency", Text(FC::BonusModeFrequency)},
          {"BonusLevelGoldPerActor", Text(FC::BonusLevelGoldPerActor)},
          {"BonusLevelOn", Text(FC::BonusLevelOn)},
          {"AIStartValue", Text(FC::AIStartValue)},
          {"StageCountInLevel", Text(FC::StageCountInLevel)},
          {"FunStageFrequency", Text(FC::FunStageFrequency)},
          {"GlobalSpeedMultiplier", Text(FC::GlobalSpeedMultiplier)},
          {"SeasonRewardedStatus", Text(FC::SeasonRewardedStatus)},
          {"InterstitialCooldown", Text(FC::InterstitialCooldown)},
          {"AiPowerCoefficient", Text(FC::AiPowerCoefficient)},
          {"DefaultAiMistakeRate", Text(FC::DefaultAiMistakeRate)},
          {"MinAiMistakeRate", Text(FC::MinAiMistakeRate)},
          {"MaxAiPower", Text(FC::MaxAiPower)},
          {"MathpowerOfAiPower", Text(FC::MathpowerOfAiPower)},
          {"UseFormerAiSystem", Text(FC::UseFormerAiSystem)},
          {"LevelWinPoints", Text(FC::LevelWinPoints)}};
}

// Values are compared as text. Recorded {A=1, B=2} against now {A=1, C=3} gives "C is not in the
// recording; B is no longer a tuning value".
std::string RunConditions::TuningDifferences(const Tuning& recorded, const Tuning& now) {
  std::map<std::string, std::string> before(recorded.begin(), recorded.end());
  std::string out;
  auto add = [&out](const std::string& line) { out += (out.empty() ? "" : "; ") + line; };
  for (const auto& [name, value] : now) {
    auto it = before.find(name);
    if (it == before.end())
      add(name + " is not in the recording");
    else if (it->second != value)
      add(fmt::format("{} recorded \"{}\", now \"{}\"", name, it->second, value));
    // Erased after the message above has used the recorded value. What stays in the map is what
    // the current set lacks.
    if (it != before.end()) before.erase(it);
  }
  // The leftovers come out sorted by name, because the map orders them.
  for (const auto& [name, value] : before) add(name + " is no longer a tuning value");
  return out;
}

std::vector<std::string> RunConditions::AsTunes(const Tuning& tuning) {
  std::vector<std::string> tunes;
  for (const auto& [name, value] : tuning) tunes.push_back(name + "=" + value);
  return tunes;
}

RunConditions::Store RunConditions::StoreSnapshot() {
  Store store;
  engine::KeyValueStore& prefs = engine::Prefs::Get();
  for (const std::string& key : StoreKeys()) {
    // An absent key is left out instead of stored with a default, so a restore does not create it.
    if (!prefs.HasKey(key)) continue;
    // A key holds one type at a time; an integer reads the same whatever default is offered.
    int a = prefs.GetInt(key, INT_MIN), b = prefs.GetInt(key, INT_MAX);
    // A stored 5 comes back as 5 both times. A text key hands back the two defaults, which differ,
    // and is read again as text. Even a stored INT_MIN passes, since it too reads the same twice.
    if (a == b)
      store.emplace_back(key, a);
    else
      store.emplace_back(key, prefs.GetString(key));
  }
  return store;
}

// Writes keys but removes none: a key already in the store and missing from the snapshot keeps its
// value. An exact copy needs an empty store to start from.
void RunConditions::RestoreStore(const Store& store) {
  engine::KeyValueStore& prefs = engine::Prefs::Get();
  for (const auto& [key, value] : store) {
    if (const int* i = std::get_if<int>(&value))
      prefs.SetInt(key, *i);
    else
      prefs.SetString(key, std::get<std::string>(value));
  }
}

}  // namespace replay
