/*
 * Turns tuning values and stored progress into a level catalogue, then carries out what the player
 * picks after a race. InitGame copies values from FirebaseController into the race, ad and AI
 * code, merges tuned levels into the generated ones, restores progress and announces the result.
 * SetUserActionOnFinish relies on that catalogue, since RebuildLevel asks GetCurrentLevelData for
 * the first level not yet completed.
 */
#include "core/game_manager.h"

#include <algorithm>

#include "ads/ad_manager.h"
#include "ads/game_ads.h"
#include "core/firebase_controller.h"
#include "core/persisted_keys.h"
#include "core/season_manager.h"
#include "core/tuning_text.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "levels/level_data.h"
#include "online/backend_manager.h"
#include "race/ai_controller.h"
#include "race/game_play_manager.h"
#include "ui/theme_manager.h"
#include "ui/ui_manager.h"
#include "util/single_instance.h"

namespace {

constexpr std::string_view kBuiltInLevelWinPoints = "3,10000";
constexpr std::string_view kBuiltInLevelInfo =
    "101.21.22,102.13.13,103.15.17,104.19.26,105.24.24,106.23.11,107.5.6,108.2.2,109.14.9.10,110.16.16,"
    "111.21.18.22,112.25.25,113.29.29,114.30.31,115.32.33,116.13.15,117.17.26,118.19.24,119.5.2,120.9.18,"
    "121.22.16,122.25.29,123.30.32,124.31.33,125.17.11,126.15.23,127.24.26,128.21.19,129.22.13,130.5.16,"
    "131.14.25,132.6.2";
/// Generated levels ahead of the tuned ones when StartFromRandomLevels is set.
constexpr size_t kGeneratedLevelCount = 100;
// The rate-us prompt is an Android store feature; the desktop build stands in for the phone but
// has no store page to rate, so it shows the interstitial instead.
constexpr bool kRunsOnAndroid = false;

}  // namespace

void GameManager::Awake() {
  if (!ToolScripts::ClaimSingleInstance(Instance, *this)) return;
  GetScene().DontDestroyOnLoad(Owner());
  // The desktop stand-in has no screen sleep to switch off; the frame rate is the part that applies.
  engine::Time::SetTargetFrameRate(60);
  // Saved before FixedUpdate starts rewriting the engine's value; reading it later would apply the
  // time scale twice.
  _defaultFixedDeltaTime = engine::Time::FixedDeltaTime();
  engine::Log::SetFilter(engine::LogLevel::Warning);
}

void GameManager::OnDestroy() {
  ToolScripts::ReleaseSingleInstance(Instance, *this);
}

void GameManager::Update() {
  if (onUpdate.Count() > 0) onUpdate.Invoke();
}

void GameManager::LateUpdate() {
  if (onLateUpdate.Count() > 0) onLateUpdate.Invoke();
}

void GameManager::FixedUpdate() {
  // The step shrinks with the time scale, so slow motion keeps its number of physics steps per
  // real second: at scale 0.5 a base of 0.02 gives 0.01.
  engine::Time::SetFixedDeltaTime(engine::Time::TimeScale() * _defaultFixedDeltaTime);
  if (onFixedUpdate.Count() > 0) onFixedUpdate.Invoke();
}

std::string GameManager::Nickname() const { return persisted::Nickname.Read(); }

void GameManager::SetNickname(std::string_view nickname) {
  _nickname = nickname.empty() ? std::string(persisted::Nickname.absent) : std::string(nickname);
  persisted::Nickname.Write(_nickname);
}

// The field and the store are updated before the event, so a handler that calls GoldCount or reads
// the stored amount sees the new value.
void GameManager::SetGoldCount(int gold) {
  if (gold == _goldCount) return;
  _goldCount = gold;
  persisted::GoldCount.Write(gold);
  GoldCountChanged.Invoke(gold);
}

// The thresholds, in ascending order, split the seasons into bands that need 1 and 2 wins in turn.
// With 3,10000, seasons 0 to 2 need 1, and season 3 falls in the band at i = 1, giving 1 % 2 + 1 =
// 2. An empty table, or a season at or past the last threshold, gives 2.
int GameManager::GetWinCount(int level) const {
  const std::vector<int32_t>& points = LevelWinPoints;
  if (!points.empty() && level < points[0]) return 1;
  for (size_t i = 1; i < points.size(); ++i)
    if (points[i - 1] <= level && level < points[i]) return static_cast<int>(i % 2) + 1;
  return 2;
}

void GameManager::LoadingFinished() { InitGame(); }

void GameManager::InitGame() {
  using FC = FirebaseController;
  if (FC::LevelWinPoints.empty()) FC::LevelWinPoints = kBuiltInLevelWinPoints;
  if (FC::LevelInfo.empty()) FC::LevelInfo = kBuiltInLevelInfo;

  GamePlayManager::GlobalSpeedMultiplier = FC::GlobalSpeedMultiplier;
  AdManager::interstitialCooldown = static_cast<float>(FC::InterstitialCooldown);
  AI::AIController::DefaultAiMistakeRate = FC::DefaultAiMistakeRate;
  AI::AIController::MinAiMistakeRate = FC::MinAiMistakeRate;

  // The parser skips what it cannot read instead of failing, so the tuned levels are never
  // discarded as a whole.
  FirebaseLevels parsedLevels = tuning_text::ParseLevelInfo(FC::LevelInfo);

  // Has to precede AddFireBaseLevels: the assignment replaces the whole catalogue and would drop
  // tuned levels inserted earlier.
  if (levelData) allLevels = levelData->GeneratedLevels();

  // An empty LevelList leaves the order empty, and then no level from LevelInfo enters the
  // catalogue.
  std::vector<int32_t> order;
  if (!FC::LevelList.empty()) order = tuning_text::ParseIntList(FC::LevelList, "LevelList parse error: ");
  AddFireBaseLevels(parsedLevels.levels, order);

  LevelWinPoints = tuning_text::ParseIntList(FC::LevelWinPoints, "Level win point error: ");

  // A second start-up in one process rebuilds the list instead of appending the stored ids again,
  // which would write every id twice at the next completed level.
  _completedLevelIds = tuning_text::ParseIntList(persisted::CompletedLevels.Read(), "Completed level id error : ");

  if (FC::ExcludedLevelIds.empty()) FC::ExcludedLevelIds = "-1";
  // Runs after the tuned levels are in, so an exclusion strikes generated and tuned levels alike.
  for (int32_t id : tuning_text::ParseIntList(FC::ExcludedLevelIds, "Excluded level id error : "))
    std::erase_if(allLevels, [id](const LevelPtr& l) { return l && l->levelId == id; });

  // The AI power is seeded only when remote values have arrived, and the taken flag keeps a later
  // start-up from setting it back to the start value.
  if (!GamePlayManager::AiStartValueTaken() && FC::ValueTaken) {
    GamePlayManager::SetAiPower(FC::AIStartValue);
    GamePlayManager::SetAiStartValueTaken(true);
  }

  // Handlers of OnGameInitialized run after the season set-up but before the stored gold is
  // loaded, so GoldCount still gives its earlier value there.
  SeasonManager::Instance().Initialize();
  OnGameInitialized.Invoke();
  SetGoldCount(persisted::GoldCount.Read());
  if (ThemeManager::Instance) ThemeManager::Instance->ChangeTheme();
}

void GameManager::AddFireBaseLevels(const LevelPtrList& firebaseLevels, const std::vector<int32_t>& fireBaseLevelsOrder) {
  // An unknown id becomes a null placeholder that isn't inserted but keeps its place in the
  // numbering. With enough generated levels, the order 109, 999, 101 with 999 unknown puts 109 at
  // index 0 and 101 at index 2, leaving a generated level between them.
  LevelPtrList selection;
  selection.reserve(fireBaseLevelsOrder.size());
  for (int32_t id : fireBaseLevelsOrder) {
    auto it = std::find_if(firebaseLevels.begin(), firebaseLevels.end(),
                           [id](const LevelPtr& l) { return l && l->levelId == id; });
    selection.push_back(it == firebaseLevels.end() ? nullptr : *it);
  }
  size_t offset = FirebaseController::StartFromRandomLevels ? kGeneratedLevelCount : 0;
  // Going front to back leaves earlier insertions where they are, since each new position lies
  // behind them.
  for (size_t i = 0; i < selection.size(); ++i) {
    if (!selection[i]) continue;
    // A position past the end (fewer generated levels than assumed, or missing ids before it)
    // appends the level at the end instead, keeping the tuned levels in their relative order.
    size_t position = std::min(i + offset, allLevels.size());
    allLevels.insert(allLevels.begin() + static_cast<std::ptrdiff_t>(position), selection[i]);
  }
}

int GameManager::GetEarnedGoldCountForRank(int rank, int totalPlayerCount) {
  if (totalPlayerCount == rank + 2) return 50;
  if (totalPlayerCount == rank + 1) return 30;
  return 0;
}

void GameManager::AddLevelToCompletedLevels(int levelId) {
  _completedLevelIds.push_back(levelId);
  persisted::CompletedLevels.Write(tuning_text::JoinIds(_completedLevelIds));
}

// Walks the catalogue in order, so insertion positions decide what is played next. Entries are
// dereferenced unchecked, so allLevels must hold no null. Once every level is completed, two calls
// may return different levels.
LevelPtr GameManager::GetCurrentLevelData() const {
  for (const LevelPtr& level : allLevels)
    if (std::find(_completedLevelIds.begin(), _completedLevelIds.end(), level->levelId) == _completedLevelIds.end())
      return level;
  if (!allLevels.empty()) return allLevels[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(allLevels.size())))];
  engine::Log::Warning("There is no levels");
  return nullptr;
}

LevelPtr GameManager::GetLevelWithID(int id) const {
  for (const LevelPtr& level : allLevels)
    if (level->levelId == id) return level;
  return nullptr;
}

// Picks the level anew, so a completed level has to be recorded before this call for the next one
// to come up.
void GameManager::RebuildLevel() {
  if (GamePlayManager* race = GamePlayManager::Instance.Get()) race->InitializeLevel(0, GetCurrentLevelData());
}

namespace {
void ShowInterstitial() {
  if (GameAds::Instance) GameAds::Instance->MainAds_ShowInterstitial();
}
void StartSearching(bool withSamePlayers) {
  if (GamePlayManager* race = GamePlayManager::Instance.Get()) race->StartSearching(withSamePlayers);
}
void ShowMainPanel() {
  if (GameUI::UiManager::Instance) GameUI::UiManager::Instance->ShowPanel(GameUI::UiPanelType::MainPanel);
}
}  // namespace

void GameManager::SetUserActionOnFinish(::UserActionOnFinish userAction) {
  UserActionOnFinish = userAction;
  switch (userAction) {
    case ::UserActionOnFinish::Nothing:
      break;
    case ::UserActionOnFinish::TryAgain:
      if (SeasonManager::CurrentStage() != 0 && FirebaseController::SeasonRewardedStatus) {
        GameAds* ads = GameAds::Instance.Get();
        if (!ads || !ads->GetReloadedRewarded()) break;  // no video: the result screen stays
        // Subscribed before the video is shown, so an outcome raised during that call isn't
        // missed.
        tryAgainSuccess_ = GameAds::OnWatchVideoGiftEvent.Subscribe([this] { TryAgainRVSuccess(); });
        tryAgainFail_ = GameAds::OnWatchVideoGiftCloseEvent.Subscribe([this] { TryAgainRVFail(); });
        ads->_type = 1;
        ads->ShowRewardedVideo();
      } else {
        ShowInterstitial();
        RebuildLevel();
        StartSearching(false);
      }
      break;
    case ::UserActionOnFinish::Exit:
      ShowInterstitial();
      SeasonManager::Instance().RestartBonusLevel = false;
      RebuildLevel();
      ShowMainPanel();
      break;
    case ::UserActionOnFinish::NextLevel:
      ShowInterstitial();
      RebuildLevel();
      StartSearching(true);
      break;
    case ::UserActionOnFinish::CompleteSeason:
      CompleteSeasonChoice();
      break;
    case ::UserActionOnFinish::PlayBonusAgain:
      SeasonManager::Instance().RestartBonusLevel = true;
      RebuildLevel();
      if (GamePlayManager* race = GamePlayManager::Instance.Get()) race->LoadBonusLevel();
      break;
  }
}

void GameManager::CompleteSeasonChoice() {
  int season = SeasonManager::CurrentSeason();
  if (BackendManager::instance) BackendManager::instance->SavePlayerData("Level", season);
  GameUI::UiManager* ui = GameUI::UiManager::Instance.Get();
  // With kRunsOnAndroid false this branch isn't taken. Where it is, the flag is stored before the
  // panel opens, so the prompt is used up even if there is no UI to show it.
  if (season >= 3 && persisted::RatUsShown.Read() == 0 && kRunsOnAndroid) {
    persisted::RatUsShown.Write(1);
    if (ui && ui->rateUsPanel) ui->rateUsPanel->SetActive(true);
  } else {
    ShowInterstitial();
  }
  if (ThemeManager::Instance) ThemeManager::Instance->ChangeTheme();
  RebuildLevel();
  ShowMainPanel();
}

void GameManager::TryAgainRVSuccess() {
  RebuildLevel();
  StartSearching(false);
  LeaveTryAgainVideo();
}

void GameManager::TryAgainRVFail() { LeaveTryAgainVideo(); }

// Either outcome drops both subscriptions. The events are static and not tied to one video, so a
// leftover handler would also answer the next one.
void GameManager::LeaveTryAgainVideo() {
  tryAgainSuccess_.Reset();
  tryAgainFail_.Reset();
}
