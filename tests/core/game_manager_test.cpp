// Start-up, the level catalogue, the player's gold and nickname, and the post-race rules of the
// game manager.

#include <gtest/gtest.h>

#include <set>

#include "core/game_scene.h"
#include "core/persisted_keys.h"
#include "core/tuning_text.h"
#include "core_test.h"
#include "levels/level_data_file.h"

namespace {

using coretest::CoreTest;
using coretest::Ids;
using coretest::NumberedLevels;

// The asset is loaded here and handed to the game, so the catalogue can be compared with the very
// same list by pointer. The gold listener has to be in place before StartGame, because the count
// is announced while the game starts; subscribed later, golds would stay empty.
TEST_F(CoreTest, FirstRunStartsWithDefaultsAndTheGeneratedCatalogue) {
  LevelDataLoadResult asset = LevelDataFile::Load(DefaultLevelDataPath());
  ASSERT_TRUE(asset.data) << asset.error;
  std::vector<int> golds;
  engine::Subscription gold = GameManager::GoldCountChanged.Subscribe([&](int g) { golds.push_back(g); });

  GameManager& game = StartGame(asset.data);

  EXPECT_EQ(game.GoldCount(), 50);
  EXPECT_EQ(golds, std::vector<int>{50});
  // The fallback of -7 cannot be mistaken for the default: 50 comes back only if start-up really
  // wrote the key.
  EXPECT_EQ(engine::Prefs::GetInt("GoldCount", -7), 50);
  EXPECT_EQ(game.Nickname(), "Player1");
  EXPECT_EQ(game.CompletedLevelIds(), std::vector<int>{-1});
  ASSERT_EQ(game.allLevels.size(), 100u);
  // Built-in StageCountInLevel is 2: the catalogue holds the very records of the two-stage list.
  for (size_t i = 0; i < game.allLevels.size(); ++i) {
    EXPECT_EQ(game.allLevels[i], asset.data->generatedLevelsWith2Stages[i]);
    EXPECT_EQ(game.allLevels[i]->levelId, static_cast<int>(i));
    EXPECT_EQ(game.allLevels[i]->obstacleIds.size(), 2u);
  }
  ASSERT_TRUE(game.GetCurrentLevelData());
  EXPECT_EQ(game.GetCurrentLevelData()->levelId, 0);
  EXPECT_EQ(game.LevelWinPoints, (std::vector<int>{3, 10000}));
  // Built-in texts are written back into the tuning values.
  EXPECT_EQ(FirebaseController::ExcludedLevelIds, "-1");
  EXPECT_EQ(FirebaseController::LevelInfo.substr(0, 10), "101.21.22,");
  // The message calls front() on a vector that is empty when the check passes. That works because
  // gtest evaluates the streamed part only on failure, when there is at least one warning.
  EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(CoreTest, StartUpRaisesInitializedBeforeTheGoldIsRead) {
  engine::Prefs::SetInt("GoldCount", 120);
  std::vector<std::string> order;
  engine::Subscription init = GameManager::OnGameInitialized.Subscribe([&] { order.push_back("initialized"); });
  engine::Subscription gold =
      GameManager::GoldCountChanged.Subscribe([&](int g) { order.push_back("gold " + std::to_string(g)); });
  StartGame();
  EXPECT_EQ(order, (std::vector<std::string>{"initialized", "gold 120"}));
}

// Runs without the fixture, since the parser takes a text and returns records with no game
// involved. Dots separate the fields of an entry, the first being the id and the rest the stages.
// Each field is read by itself: in "x.5" the id fails and stage 5 still arrives.
TEST(LevelInfoTest, EntriesBecomeLevels) {
  struct Case {
    const char* text;
    int id;
    std::vector<int> stages;
  };
  const Case cases[] = {
      {"105", Level::kUnsetId, {}},             // a single field is no id
      {"109.14.9.10", 109, {14, 9, 10}},
      {" 7 . 3 .x. 4", 7, {3, 4}},              // blanks allowed, a bad stage skipped
      {"x.5", Level::kUnsetId, {5}},            // a bad id leaves the record unset, stages still read
      {"", Level::kUnsetId, {}},
  };
  for (const Case& c : cases) {
    FirebaseLevels parsed = tuning_text::ParseLevelInfo(c.text);
    ASSERT_EQ(parsed.levels.size(), 1u) << c.text;
    EXPECT_EQ(parsed.levels[0]->levelId, c.id) << c.text;
    EXPECT_EQ(parsed.levels[0]->obstacleIds, c.stages) << c.text;
    EXPECT_EQ(parsed.levels[0]->levelType, LevelType::NormalLevel);
  }
  EXPECT_EQ(tuning_text::ParseLevelInfo("101.21.22,105,109.14.9.10").levels.size(), 3u);
}

// A tuned level's position follows from its index in LevelList, plus an offset when the generated
// levels come first. With 100 generated levels, "104, 101" placed ahead takes positions 0 and 1
// and pushes generated level 0 to 2 and 99 to 101; placed behind, it takes 100 and 101 and moves
// nothing.
TEST_F(CoreTest, LevelListPlacesTunedLevels) {
  struct Case {
    const char* levelList;
    bool startFromRandom;
    int generated;
    std::vector<std::pair<size_t, int>> expected;  // catalogue position -> level id
    size_t size;
  };
  const Case cases[] = {
      {"104, 101", false, 100, {{0, 104}, {1, 101}, {2, 0}, {101, 99}}, 102},
      {"104, 101", true, 100, {{0, 0}, {99, 99}, {100, 104}, {101, 101}}, 102},
      // The missing id keeps its position: 102 goes to 2, behind generated level 0.
      {"101,999,102", false, 100, {{0, 101}, {1, 0}, {2, 102}, {3, 1}}, 102},
      // Fewer generated levels than the offset assumes: appended at the end, in order.
      {"104,101", true, 3, {{0, 0}, {2, 2}, {3, 104}, {4, 101}}, 5},
      {"", false, 100, {{0, 0}, {99, 99}}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.levelList) + (c.startFromRandom ? " behind" : " ahead"));
    // The tuning values are static and outlive a game, so each case starts again from the initial
    // ones.
    FirebaseController::RestoreInitialValues();
    FirebaseController::LevelList = c.levelList;
    FirebaseController::StartFromRandomLevels = c.startFromRandom;
    GameManager& game = StartGame(NumberedLevels(c.generated));
    ASSERT_EQ(game.allLevels.size(), c.size);
    for (auto [position, id] : c.expected) EXPECT_EQ(game.allLevels[position]->levelId, id) << "at " << position;
    if (LevelPtr tuned = game.GetLevelWithID(104)) {
      EXPECT_EQ(tuned->obstacleIds, (std::vector<int>{19, 26}));
    }
    Scene().Clear();
  }
}

// One bad token is put in each of four texts. Comparing the whole warning list also fixes the
// order in which start-up reports them: tuned levels, win points, completed levels, exclusions.
// The empty token between two commas counts as bad, so its warning ends in nothing.
TEST_F(CoreTest, BadTokensAreSkippedWithTheirWarnings) {
  FirebaseController::LevelList = "104,abc";
  FirebaseController::ExcludedLevelIds = "3,x";
  FirebaseController::LevelWinPoints = "3,,10000";
  engine::Prefs::SetString("CompletedLevels", "-1,0,zz,1");
  GameManager& game = StartGame();

  EXPECT_EQ(warnings, (std::vector<std::string>{"LevelList parse error: abc", "Level win point error: ",
                                                "Completed level id error : zz", "Excluded level id error : x"}));
  EXPECT_EQ(game.GetLevelWithID(3), nullptr);
  EXPECT_EQ(game.allLevels.size(), 100u);  // 100 generated + 104 - level 3
  EXPECT_EQ(game.allLevels[0]->levelId, 104);
  EXPECT_EQ(game.LevelWinPoints, (std::vector<int>{3, 10000}));
  EXPECT_EQ(game.CompletedLevelIds(), (std::vector<int>{-1, 0, 1}));
  EXPECT_EQ(game.GetCurrentLevelData()->levelId, 104);
}

TEST_F(CoreTest, CurrentLevelSkipsCompletedOnesAndWarnsWhenEmpty) {
  engine::Prefs::SetString("CompletedLevels", "-1,0,1");
  GameManager& game = StartGame(NumberedLevels(3));
  EXPECT_EQ(game.GetCurrentLevelData()->levelId, 2);

  game.AddLevelToCompletedLevels(2);
  EXPECT_EQ(engine::Prefs::GetString("CompletedLevels"), "-1,0,1,2");
  std::set<int> drawn;
  // With even picks, the chance that 60 draws miss one of three levels is about 3 x (2/3)^60,
  // below one in ten billion, so randomness does not make this check flaky.
  for (int i = 0; i < 60; ++i) drawn.insert(game.GetCurrentLevelData()->levelId);
  EXPECT_EQ(drawn, (std::set<int>{0, 1, 2}));  // every level completed: a fresh random pick each call

  game.allLevels.clear();
  warnings.clear();
  EXPECT_EQ(game.GetCurrentLevelData(), nullptr);
  EXPECT_EQ(warnings, std::vector<std::string>{"There is no levels"});
}

// CreateGame leaves out InitGame, so the held gold is still 0 and the store has no GoldCount. That
// is what lets the first SetGoldCount(0) show that an unchanged value writes nothing.
TEST_F(CoreTest, NicknameAndGoldSettersWriteThrough) {
  GameManager& game = CreateGame();
  int events = 0;
  engine::Subscription gold = GameManager::GoldCountChanged.Subscribe([&](int) { ++events; });

  game.SetNickname("Ada");
  EXPECT_EQ(engine::Prefs::GetString("Nickname"), "Ada");
  game.SetNickname("");
  EXPECT_EQ(engine::Prefs::GetString("Nickname"), "Player1");
  EXPECT_EQ(game.Nickname(), "Player1");

  game.SetGoldCount(0);  // equal to the count held: no event, no write
  EXPECT_EQ(events, 0);
  EXPECT_FALSE(engine::Prefs::HasKey("GoldCount"));
  game.SetGoldCount(80);
  game.SetGoldCount(80);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(engine::Prefs::GetInt("GoldCount"), 80);
}

// The points are season thresholds that divide the seasons into bands. Below the last point the
// bands alternate from 1: with {2, 4, 6}, season 1 gives 1, seasons 2 and 3 give 2, 4 and 5 give
// 1. From the last point on the answer is 2 whatever the alternation says, so season 10000 of {3,
// 10000} gives 2, and so does an empty list for the seasons tried.
TEST_F(CoreTest, WinCountFollowsTheSeasonTable) {
  GameManager& game = CreateGame();
  struct Case {
    std::vector<int> points;
    std::vector<std::pair<int, int>> seasonToWins;
  };
  const Case cases[] = {
      {{3, 10000}, {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {9999, 2}, {10000, 2}, {-5, 1}}},
      {{}, {{-1, 2}, {1, 2}, {3, 2}, {50, 2}}},
      // Further points alternate 2 and 1 band by band.
      {{2, 4, 6}, {{1, 1}, {2, 2}, {3, 2}, {4, 1}, {5, 1}, {6, 2}}},
  };
  for (const Case& c : cases) {
    game.LevelWinPoints = c.points;
    for (auto [season, wins] : c.seasonToWins)
      EXPECT_EQ(game.GetWinCount(season), wins) << "season " << season << " of " << c.points.size() << " points";
  }
}

// What counts is the distance from last place, racers minus rank: 1 pays 30, 2 pays 50, and the
// other distances shown pay 0. So winning earns 30 among two, 50 among three and nothing among
// four.
TEST(GoldForRankTest, PaysTheTwoPlacesAboveLast) {
  struct Case {
    int racers;
    std::vector<int> goldByRank;  // rank 1 first
  };
  const Case cases[] = {{2, {30, 0}}, {3, {50, 30, 0}}, {4, {0, 50, 30, 0}}};
  for (const Case& c : cases)
    for (size_t r = 0; r < c.goldByRank.size(); ++r)
      EXPECT_EQ(GameManager::GetEarnedGoldCountForRank(static_cast<int>(r) + 1, c.racers), c.goldByRank[r])
          << "rank " << r + 1 << " of " << c.racers;
}

TEST_F(CoreTest, RemoteStartValueSetsTheAiPowerOnce) {
  engine::Prefs::SetInt("AiPower", 25);
  StartGame();  // nothing delivered: the stored power stays
  EXPECT_EQ(GamePlayManager::AiPower(), 25);
  EXPECT_FALSE(GamePlayManager::AiStartValueTaken());
  Scene().Clear();

  // The remote values must be in place before InitGame, which takes AIStartValue over only if
  // values were delivered and none was taken before. The first InitGame stores 42 and sets the
  // taken flag, so the 77 of the second is passed over.
  FirebaseController::ValueTaken = true;
  FirebaseController::AIStartValue = 42;
  CreateGame();
  GameManager::Instance->InitGame();
  EXPECT_EQ(GamePlayManager::AiPower(), 42);
  EXPECT_TRUE(GamePlayManager::AiStartValueTaken());

  FirebaseController::AIStartValue = 77;  // a later start with a new value keeps the applied one
  GameManager::Instance->InitGame();
  EXPECT_EQ(GamePlayManager::AiPower(), 42);
}

TEST_F(CoreTest, PhysicsStepFollowsTheTimeScale) {
  GameManager& game = CreateGame();
  int fixedHooks = 0;
  engine::Subscription hook = game.onFixedUpdate.Subscribe([&] { ++fixedHooks; });
  engine::Time::SetTimeScale(0.5f);
  Step(10);
  // The step is scaled with time: 0.01 at half speed corresponds to 0.02 at full speed, which
  // keeps the number of physics steps per real second the same in slow motion.
  EXPECT_FLOAT_EQ(engine::Time::FixedDeltaTime(), 0.01f);
  EXPECT_GT(fixedHooks, 0);
  engine::Time::SetTimeScale(1.0f);
}

}  // namespace
