#pragma once
// The player's place in the season structure. A season is a run of races against a shrinking
// field; each race the player does not finish last is a won stage, and the season is complete
// after GameManager::GetWinCount(season) won stages. After each race the manager records the
// outcome, waits for the player's choice on the result screen and raises the season events.
// Here "stage" means one won race of a season, not a track piece.
//
// A plain object created on first use that lives for the whole process; season, stage and the
// last bonus season live in the store and are read or written on every access.

#include <functional>
#include <memory>

#include "core/game_finish_state.h"
#include "core/level.h"
#include "core/user_action_on_finish.h"
#include "engine/core/event.h"

class SeasonManager {
 public:
  static SeasonManager& Instance();

  /// The season that now begins, when a completed season is closed.
  engine::Event<int> OnSeasonCompleted;
  /// The new stored stage count, when a stage is won.
  engine::Event<int> OnStageCompleted;
  /// The current season, when the player leaves after a lost race.
  engine::Event<int> OnSeasonFailed;
  /// After a race result has been recorded; the result screen follows it.
  engine::Event<LevelPtr, int> OnGameFinishProcessed;

  /// Outcome of the last processed race.
  ::GameFinishState GameFinishState = ::GameFinishState::Failed;
  /// Forces the bonus level to be due (set by PlayBonusAgain, cleared by Exit).
  bool RestartBonusLevel = false;

  static int CurrentSeason();
  static void SetCurrentSeason(int season);
  static int CurrentStage();
  static void SetCurrentStage(int stage);
  static int LastPlayedBonusLevelSeason();
  static void SetLastPlayedBonusLevelSeason(int season);
  /// Won stages that complete the current season.
  static int StageCountInCurrentSeason();

  /// Joins the race manager's results and the start-up event; again replaces the old subscriptions.
  void Initialize();
  /// Repairs a stored stage count that a changed season table has made too large.
  void OnGameLoaded();
  /// Whether the next level to build is the bonus level.
  bool ShouldGoBonusLevel() const;
  void CompleteStage();
  void FinishSeason();
  void FailSeason();
  /// Result of a normal race; `rank` is the player's place, from 1, among the race manager's
  /// active racers.
  void OnGameFinished(LevelPtr level, int rank);
  /// The same with the field size given: the player won a stage unless `rank` is the last of
  /// `activeRacerCount` places.
  void RecordRaceResult(LevelPtr level, int rank, int activeRacerCount);
  void OnBonusLevelFinished(int completedActorCount);
  /// Hands the player's next result-screen choice to `callback`, one frame after it was made at
  /// the earliest, then puts the pending choice back to Nothing. A second call while one is
  /// pending replaces it: only the latest result's handler runs.
  void WaitForUserAction(std::function<void(UserActionOnFinish)> callback);

 private:
  SeasonManager() = default;

  engine::Subscription levelCompleted_;
  engine::Subscription bonusLevelCompleted_;
  engine::Subscription gameInitialized_;
  std::shared_ptr<std::function<void(UserActionOnFinish)>> pendingWaiter_;
};
