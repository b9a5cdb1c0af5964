#include "core/season_manager.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "core/firebase_controller.h"
#include "core/game_manager.h"
#include "core/persisted_keys.h"
#include "engine/core/log.h"
#include "engine/store/key_value_store.h"
#include "race/game_play_manager.h"
#include "util/basic_coroutine_handler.h"

SeasonManager& SeasonManager::Instance() {
  static SeasonManager* instance = new SeasonManager();  // lives for the whole process
  return *instance;
}

int SeasonManager::CurrentSeason() { return persisted::CurrentSeason.Read(); }
void SeasonManager::SetCurrentSeason(int season) { persisted::CurrentSeason.Write(season); }
int SeasonManager::CurrentStage() { return persisted::CurrentStage.Read(); }
void SeasonManager::SetCurrentStage(int stage) { persisted::CurrentStage.Write(stage); }
int SeasonManager::LastPlayedBonusLevelSeason() { return persisted::LastPlayedBonusLevelSeason.Read(); }
void SeasonManager::SetLastPlayedBonusLevelSeason(int season) { persisted::LastPlayedBonusLevelSeason.Write(season); }

int SeasonManager::StageCountInCurrentSeason() {
  // Without a game manager there is no season table; GetWinCount answers 2 for an empty one.
  return GameManager::Instance ? GameManager::Instance->GetWinCount(CurrentSeason()) : 2;
}

void SeasonManager::Initialize() {
  levelCompleted_.Reset();
  bonusLevelCompleted_.Reset();
  if (GamePlayManager* race = GamePlayManager::Instance.Get()) {
    levelCompleted_ = race->onLevelCompleted.Subscribe([this](LevelPtr level, int rank) { OnGameFinished(level, rank); });
    bonusLevelCompleted_ = race->onBonusLevelCompleted.Subscribe([this](int count) { OnBonusLevelFinished(count); });
  }
  gameInitialized_ = GameManager::OnGameInitialized.Subscribe([this] { OnGameLoaded(); });
}

namespace {

// The first season after `season` whose length may differ: the season table's lengths only change
// at its points. Past the last point every season has the same length.
long long NextLengthChange(int season) {
  long long next = static_cast<long long>(INT_MAX) + 1;
  if (GameManager* game = GameManager::Instance.Get())
    for (int32_t point : game->LevelWinPoints)
      if (point > season && point < next) next = point;
  return next;
}

}  // namespace

void SeasonManager::OnGameLoaded() {
  engine::PrefsBatch batch;  // a repair is one change of the stored progress
  if (CurrentSeason() < 1) {
    engine::Log::Warning("SeasonManager: stored season {} is below 1; season 1 is played", CurrentSeason());
    SetCurrentSeason(1);
  }
  if (CurrentStage() < 0) {
    engine::Log::Warning("SeasonManager: stored stage {} is below 0; the season's first stage is played", CurrentStage());
    SetCurrentStage(0);
  }
  // A pass takes off one season, with its season-completed event, as the season table asks. A
  // stored count worth more than a few dozen seasons of one length is taken off in one pass with
  // one event, so two billion stages cost a handful of passes instead of a billion. Season
  // lengths are at least 1 and every pass moves past at least one season, so this ends.
  constexpr long long kSeasonsOneByOne = 64;
  for (int length = StageCountInCurrentSeason(); CurrentStage() >= length; length = StageCountInCurrentSeason()) {
    int season = CurrentSeason();
    if (season == INT_MAX) {
      SetCurrentStage(length - 1);
      break;
    }
    long long sameLength = NextLengthChange(season) - season;
    long long seasons = std::min<long long>(sameLength, CurrentStage() / length);
    if (seasons <= kSeasonsOneByOne) seasons = 1;
    SetCurrentStage(static_cast<int>(CurrentStage() - seasons * length));
    SetCurrentSeason(static_cast<int>(std::min<long long>(season + seasons, INT_MAX)));
    FinishSeason();
  }
}

bool SeasonManager::ShouldGoBonusLevel() const {
  if (!FirebaseController::BonusLevelOn) return false;
  if (RestartBonusLevel) return true;
  if (CurrentStage() != 0) return false;
  int season = CurrentSeason();
  if (LastPlayedBonusLevelSeason() >= season || season < 2) return false;
  // A frequency of 0 never divides: no bonus level. Negative ones divide like their magnitude.
  int frequency = FirebaseController::BonusModeFrequency;
  return frequency != 0 && (season - 1) % frequency == 0;
}

void SeasonManager::CompleteStage() {
  int stage = CurrentStage();
  SetCurrentStage(stage == INT_MAX ? stage : stage + 1);
  OnStageCompleted.Invoke(CurrentStage());
}

void SeasonManager::FinishSeason() { OnSeasonCompleted.Invoke(CurrentSeason()); }

void SeasonManager::FailSeason() {
  if (FirebaseController::SeasonRewardedStatus) SetCurrentStage(0);
  OnSeasonFailed.Invoke(CurrentSeason());
}

void SeasonManager::OnGameFinished(LevelPtr level, int rank) {
  GamePlayManager* race = GamePlayManager::Instance.Get();
  RecordRaceResult(std::move(level), rank, race ? race->GetActivePlayerCount() : 0);
}

void SeasonManager::RecordRaceResult(LevelPtr level, int rank, int activeRacerCount) {
  std::function<void(UserActionOnFinish)> onChoice;
  if (rank < activeRacerCount) {
    CompleteStage();
    if (CurrentStage() < StageCountInCurrentSeason()) {
      GameFinishState = ::GameFinishState::LevelCompleted;
    } else {
      GameFinishState = ::GameFinishState::SeasonCompleted;
      // The race reports the level that the level builder has built, so its id is the built one.
      if (level && GameManager::Instance) GameManager::Instance->AddLevelToCompletedLevels(level->levelId);
      int season = CurrentSeason();
      SetCurrentSeason(season == INT_MAX ? season : season + 1);
      SetCurrentStage(0);
    }
    onChoice = [this](UserActionOnFinish choice) {
      if (GameFinishState == ::GameFinishState::SeasonCompleted &&
          (choice == UserActionOnFinish::CompleteSeason || choice == UserActionOnFinish::Exit))
        FinishSeason();
    };
  } else {
    GameFinishState = ::GameFinishState::Failed;
    onChoice = [this](UserActionOnFinish choice) {
      if (choice == UserActionOnFinish::Exit) FailSeason();
    };
  }
  WaitForUserAction(std::move(onChoice));
  OnGameFinishProcessed.Invoke(level, rank);
}

void SeasonManager::OnBonusLevelFinished(int /*completedActorCount*/) {
  WaitForUserAction([](UserActionOnFinish) {});
}

void SeasonManager::WaitForUserAction(std::function<void(UserActionOnFinish)> callback) {
  // Only the latest waiter acts: a result that arrives while an earlier waiter is pending
  // supersedes it, so one choice never runs two results' handlers.
  auto waiter = std::make_shared<std::function<void(UserActionOnFinish)>>(std::move(callback));
  pendingWaiter_ = waiter;
  auto superseded = [this, weak = std::weak_ptr(waiter)] { return pendingWaiter_ != weak.lock(); };
  ToolScripts::Timed::Until(
      nullptr,
      [superseded] {
        GameManager* game = GameManager::Instance.Get();
        return !superseded() && game && game->UserActionOnFinish == UserActionOnFinish::Nothing;
      },
      [this, superseded, waiter] {
        GameManager* game = GameManager::Instance.Get();
        if (superseded() || !game) return;
        pendingWaiter_.reset();
        (*waiter)(game->UserActionOnFinish);
        game->SetUserActionOnFinish(UserActionOnFinish::Nothing);
      },
      "SeasonManager");
}
