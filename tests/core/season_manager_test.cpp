// Season progression: race results, the player's choice one frame later, the start-up repair and
// when the bonus level is due.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "core_test.h"

namespace {

using coretest::CoreTest;

/// Records every season event in order, as "name value".
struct SeasonEvents {
  explicit SeasonEvents(SeasonManager& s)
      : completed(s.OnSeasonCompleted.Subscribe([this](int v) { log.push_back("SeasonCompleted " + std::to_string(v)); })),
        stage(s.OnStageCompleted.Subscribe([this](int v) { log.push_back("StageCompleted " + std::to_string(v)); })),
        failed(s.OnSeasonFailed.Subscribe([this](int v) { log.push_back("SeasonFailed " + std::to_string(v)); })),
        processed(s.OnGameFinishProcessed.Subscribe(
            [this](LevelPtr l, int rank) { log.push_back("Processed " + std::to_string(l->levelId) + " " + std::to_string(rank)); })) {}
  // Has to stand before the subscriptions: members are destroyed in reverse order, so the
  // subscriptions go first and the log their handlers write to goes last.
  std::vector<std::string> log;
  engine::Subscription completed, stage, failed, processed;
};

class SeasonTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    game = &StartGame();
  }
  /// A race of `racers` finished at `rank`, then the player's `choice` and one frame.
  void Race(int racers, int rank, UserActionOnFinish choice) {
    // Recording the result starts the wait for the player's choice, setting the choice makes it
    // pending, and the Step hands it over. Without the Step, what depends on the choice would not
    // happen, such as SeasonCompleted and SeasonFailed.
    seasons.RecordRaceResult(game->GetCurrentLevelData(), rank, racers);
    game->SetUserActionOnFinish(choice);
    Step();
  }
  SeasonManager& seasons = SeasonManager::Instance();
  GameManager* game = nullptr;
};

// Last place, rank equal to racers, fails the race; a better rank wins a stage. Season 3 has two
// stages, so a win at stage 0 gives stage 1, while a win at stage 1 completes the season and gives
// season 4, stage 0. A won season moves on whatever the choice, but SeasonCompleted, carrying the
// new season, is raised for CompleteSeason and Exit and not for TryAgain. After a failure, Exit
// raises SeasonFailed and clears the stage only with SeasonRewardedStatus.
TEST_F(SeasonTest, EveryTransitionOfTheSeasonTable) {
  struct Case {
    const char* name;
    int season, stage;             // stored before the race
    bool rewardedStatus;
    int racers, rank;
    UserActionOnFinish choice;
    int seasonAfter, stageAfter;
    GameFinishState state;
    std::vector<std::string> events;
    std::vector<int> completed;    // the completed levels afterwards
  };
  using U = UserActionOnFinish;
  const Case cases[] = {
      {"won stage, season goes on", 3, 0, false, 3, 1, U::NextLevel, 3, 1, GameFinishState::LevelCompleted,
       {"StageCompleted 1", "Processed 0 1"}, {-1}},
      {"last stage won, then CompleteSeason", 3, 1, false, 2, 1, U::CompleteSeason, 4, 0,
       GameFinishState::SeasonCompleted, {"StageCompleted 2", "Processed 0 1", "SeasonCompleted 4"}, {-1, 0}},
      {"season 1 won, then Exit", 1, 0, false, 2, 1, U::Exit, 2, 0, GameFinishState::SeasonCompleted,
       {"StageCompleted 1", "Processed 0 1", "SeasonCompleted 2"}, {-1, 0}},
      {"season won, then TryAgain closes nothing", 1, 0, false, 2, 1, U::TryAgain, 2, 0,
       GameFinishState::SeasonCompleted, {"StageCompleted 1", "Processed 0 1"}, {-1, 0}},
      {"finished last, retry", 3, 1, false, 2, 2, U::TryAgain, 3, 1, GameFinishState::Failed, {"Processed 0 2"}, {-1}},
      {"finished last, Exit keeps the stage", 3, 1, false, 2, 2, U::Exit, 3, 1, GameFinishState::Failed,
       {"Processed 0 2", "SeasonFailed 3"}, {-1}},
      {"finished last, Exit with rewarded status resets it", 3, 1, true, 2, 2, U::Exit, 3, 0, GameFinishState::Failed,
       {"Processed 0 2", "SeasonFailed 3"}, {-1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The order matters. The store is emptied first so that InitGame rereads the completed levels
    // as -1 alone; season and stage are set afterwards, out of reach of the start-up repair; the
    // recorder comes last so that it holds only the events of the race.
    engine::Prefs::Get().DeleteAll();
    game->InitGame();
    SeasonManager::SetCurrentSeason(c.season);
    SeasonManager::SetCurrentStage(c.stage);
    FirebaseController::SeasonRewardedStatus = c.rewardedStatus;
    SeasonEvents events(seasons);

    Race(c.racers, c.rank, c.choice);

    EXPECT_EQ(SeasonManager::CurrentSeason(), c.seasonAfter);
    EXPECT_EQ(SeasonManager::CurrentStage(), c.stageAfter);
    EXPECT_EQ(seasons.GameFinishState, c.state);
    EXPECT_EQ(events.log, c.events);
    EXPECT_EQ(game->CompletedLevelIds(), c.completed);
    EXPECT_EQ(game->UserActionOnFinish, UserActionOnFinish::Nothing);
  }
}

TEST_F(SeasonTest, ACompletedSeasonMovesTheCatalogueOn) {
  SeasonEvents events(seasons);
  Race(2, 1, UserActionOnFinish::CompleteSeason);
  EXPECT_EQ(engine::Prefs::GetString("CompletedLevels"), "-1,0");
  EXPECT_EQ(game->GetCurrentLevelData()->levelId, 1);
  EXPECT_EQ(SeasonManager::StageCountInCurrentSeason(), 1);  // season 2
  Race(2, 1, UserActionOnFinish::CompleteSeason);
  EXPECT_EQ(SeasonManager::CurrentSeason(), 3);
  EXPECT_EQ(SeasonManager::StageCountInCurrentSeason(), 2);
}

TEST_F(SeasonTest, TheChoiceIsHandedOnOneFrameLater) {
  std::vector<UserActionOnFinish> received;
  // The waiter is served by the frame step and takes a single choice. After NextLevel is delivered
  // it is gone, so the later Exit finds nobody and received keeps one entry.
  seasons.WaitForUserAction([&](UserActionOnFinish u) { received.push_back(u); });
  Step(3);  // no choice yet: still waiting
  EXPECT_TRUE(received.empty());

  game->SetUserActionOnFinish(UserActionOnFinish::NextLevel);
  EXPECT_TRUE(received.empty());  // not in the frame of the choice
  EXPECT_EQ(game->UserActionOnFinish, UserActionOnFinish::NextLevel);
  Step();
  EXPECT_EQ(received, std::vector<UserActionOnFinish>{UserActionOnFinish::NextLevel});
  EXPECT_EQ(game->UserActionOnFinish, UserActionOnFinish::Nothing);

  game->SetUserActionOnFinish(UserActionOnFinish::Exit);  // no waiter: the choice stays pending
  Step(2);
  EXPECT_EQ(received.size(), 1u);
}

TEST_F(SeasonTest, ALaterWaiterReplacesAPendingOne) {
  std::vector<std::string> received;
  seasons.WaitForUserAction([&](UserActionOnFinish) { received.push_back("first"); });
  Step();
  seasons.WaitForUserAction([&](UserActionOnFinish) { received.push_back("second"); });
  game->SetUserActionOnFinish(UserActionOnFinish::Exit);
  Step(3);
  EXPECT_EQ(received, std::vector<std::string>{"second"});
}

TEST_F(SeasonTest, StartUpRepairsAStageBeyondTheSeasonLength) {
  struct Case {
    int season, stage;
    int seasonAfter, stageAfter;
    std::vector<std::string> events;
  };
  // Surplus stages are turned into seasons. Season 3, stage 3: taking off the 2 stages of season 3
  // leaves stage 1 of season 4. With 2,000,000,000 stages, seasons 3 to 9999 use 19,994 and the
  // other 1,999,980,006 make 999,990,003 more seasons, ending at 1,000,000,003. No season follows
  // INT_MAX, so its stage is held at 1, one below its length of 2.
  const Case cases[] = {
      {3, 3, 4, 1, {"SeasonCompleted 4"}},                         // season 3 has 2 stages
      {1, 3, 3, 1, {"SeasonCompleted 2", "SeasonCompleted 3"}},  // seasons 1 and 2 have 1 stage each
      {3, 1, 3, 1, {}},
      // Huge stored counts are a few passes, one event per run of seasons of one length (the
      // table's lengths change at season 10000 at the latest), not a billion passes.
      {3, 2000000000, 1000000003, 0, {"SeasonCompleted 10000", "SeasonCompleted 1000000003"}},
      {INT_MAX - 1, 2000000000, INT_MAX, 1, {"SeasonCompleted 2147483647"}},  // the last season keeps the rest
      {INT_MAX, 7, INT_MAX, 1, {}},
      {3, -4, 3, 0, {}},  // no progress below nothing
      {-2, 0, 1, 0, {}},
  };
  for (const Case& c : cases) {
    SeasonManager::SetCurrentSeason(c.season);
    SeasonManager::SetCurrentStage(c.stage);
    // Subscribed before InitGame, unlike in the transition test, because here the events of the
    // repair itself are wanted.
    SeasonEvents events(seasons);
    game->InitGame();
    EXPECT_EQ(SeasonManager::CurrentSeason(), c.seasonAfter) << c.season << "/" << c.stage;
    EXPECT_EQ(SeasonManager::CurrentStage(), c.stageAfter) << c.season << "/" << c.stage;
    EXPECT_EQ(events.log, c.events);
  }
}

// The last season there is stays the last one: winning it does not wrap to a negative season.
TEST_F(SeasonTest, ASeasonWonAtTheTopOfTheRangeStaysThere) {
  // A season of two stages at stage 1 is one win from its end. Adding 1 to INT_MAX would be signed
  // overflow, which is undefined in C++, so the season has to stop there while the stage still
  // returns to 0.
  SeasonManager::SetCurrentSeason(INT_MAX);
  SeasonManager::SetCurrentStage(1);
  Race(2, 1, UserActionOnFinish::CompleteSeason);
  EXPECT_EQ(SeasonManager::CurrentSeason(), INT_MAX);
  EXPECT_EQ(SeasonManager::CurrentStage(), 0);
}

// BonusLevelOn is the strongest condition, then RestartBonusLevel, which overrides stage,
// frequency and the last bonus season. Otherwise the stage must be 0, the season above 1 and not
// the one last played, and the frequency must fit: the rows agree with season - 1 being a multiple
// of it, so 2 gives seasons 3 and 5 and leaves out 4.
TEST_F(SeasonTest, BonusLevelIsDueBetweenQualifyingSeasons) {
  struct Case {
    const char* name;
    int frequency;
    bool bonusOn, restart;
    int season, stage, lastBonus;
    bool due;
  };
  const Case cases[] = {
      {"frequency 2, season 3", 2, true, false, 3, 0, 0, true},
      {"frequency 2, season 4", 2, true, false, 4, 0, 0, false},
      {"frequency 2, season 5", 2, true, false, 5, 0, 3, true},
      {"season 1 never", 2, true, false, 1, 0, 0, false},
      {"not between seasons", 2, true, false, 3, 1, 0, false},
      {"already played this season", 2, true, false, 3, 0, 3, false},
      {"frequency 0 means never", 0, true, false, 3, 0, 0, false},
      {"frequency -1: every season from 2", -1, true, false, 2, 0, 0, true},
      {"frequency -1, season 4", -1, true, false, 4, 0, 0, true},
      {"restart forces it", 2, true, true, 4, 1, 4, true},
      {"bonus off wins over restart", 2, false, true, 3, 0, 0, false},
  };
  for (const Case& c : cases) {
    FirebaseController::BonusModeFrequency = c.frequency;
    FirebaseController::BonusLevelOn = c.bonusOn;
    seasons.RestartBonusLevel = c.restart;
    SeasonManager::SetCurrentSeason(c.season);
    SeasonManager::SetCurrentStage(c.stage);
    SeasonManager::SetLastPlayedBonusLevelSeason(c.lastBonus);
    EXPECT_EQ(seasons.ShouldGoBonusLevel(), c.due) << c.name;
  }
}

TEST_F(SeasonTest, BonusChoicesSetAndClearTheRestart) {
  SeasonManager::SetCurrentSeason(3);
  EXPECT_TRUE(seasons.ShouldGoBonusLevel());
  SeasonManager::SetLastPlayedBonusLevelSeason(3);  // what starting it stores
  EXPECT_FALSE(seasons.ShouldGoBonusLevel());

  seasons.OnBonusLevelFinished(5);
  // SetUserActionOnFinish changes the restart flag in the call itself; only handing the choice to
  // the waiter needs the Step. Exit therefore clears the flag below although no waiter is left.
  game->SetUserActionOnFinish(UserActionOnFinish::PlayBonusAgain);
  EXPECT_TRUE(seasons.RestartBonusLevel);
  EXPECT_TRUE(seasons.ShouldGoBonusLevel());
  Step();
  EXPECT_EQ(game->UserActionOnFinish, UserActionOnFinish::Nothing);  // the bonus result's waiter took it

  game->SetUserActionOnFinish(UserActionOnFinish::Exit);
  EXPECT_FALSE(seasons.RestartBonusLevel);
  EXPECT_FALSE(seasons.ShouldGoBonusLevel());
}

// The race manager is created first so that Initialize finds it to subscribe to. The recorder
// listens to the season manager and still hears it after the second Initialize. Counting
// "Processed 4 2" reveals a doubled subscription, which would log it twice.
TEST_F(CoreTest, SeasonManagerFollowsTheRaceManagersResults) {
  GamePlayManager& race = Create("GamePlayManager").AddComponent<GamePlayManager>();
  SeasonManager& seasons = SeasonManager::Instance();
  seasons.Initialize();
  SeasonEvents events(seasons);
  auto level = std::make_shared<Level>();
  level->levelId = 4;
  race.onLevelCompleted.Invoke(level, 1);
  EXPECT_EQ(events.log.back(), "Processed 4 1");
  seasons.Initialize();  // a second start-up replaces the subscriptions instead of doubling them
  race.onLevelCompleted.Invoke(level, 2);
  EXPECT_EQ(std::count(events.log.begin(), events.log.end(), "Processed 4 2"), 1);
}

}  // namespace
