#include "core/season_manager.h"

#include <memory>

#include "core/firebase_controller.h"
#include "core/game_manager.h"
#include "core/persisted_keys.h"
#include "engine/core/log.h"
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

void SeasonManager::OnGameLoaded() {
  // Each pass takes a whole season off; a season length is always at least 1, so this ends.
  for (int length = StageCountInCurrentSeason(); CurrentStage() >= length; length = StageCountInCurrentSeason()) {
    SetCurrentStage(CurrentStage() - length);
    SetCurrentSeason(CurrentSeason() + 1);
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
  SetCurrentStage(CurrentStage() + 1);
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
      SetCurrentSeason(CurrentSeason() + 1);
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
