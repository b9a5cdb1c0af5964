// The race's bookkeeping on plain values: ranking order, same-frame finishes, who goes on, lanes,
// AI power, mistake rates and the share of special looks.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "core/firebase_controller.h"
#include "engine/store/key_value_store.h"
#include "race/game_play_manager.h"
#include "race/race_rules.h"

namespace {

using Names = std::vector<std::string>;

TEST(RaceRules, UnfinishedRacersFollowByPathLengthAndTiesKeepTheirOrder) {
  Names active = {"player", "a", "b", "c"};
  Names finished = {"b"};
  auto length = [](const std::string& n) { return n == "player" ? 5.0f : n == "a" ? 7.0f : 5.0f; };
  race_rules::AppendUnfinishedByLength(active, finished, length);
  EXPECT_EQ(finished, (Names{"b", "a", "player", "c"}));
  EXPECT_EQ(race_rules::RankOf(finished, std::string("player")), 3);
  EXPECT_EQ(race_rules::RankOf(finished, std::string("nobody")), 0);
}

// A frame moves its racers in some order; whatever the order, the same crossings give the same
// places: the earliest crossing (most of the frame left after the line) first, a dead heat to the
// racer ahead in the field.
TEST(RaceRules, CrossingsOfOneFrameAreOrderedByTimeWhateverTheOrderTheyCameIn) {
  Names field = {"player", "a", "b", "c"};
  auto pastLine = [](const std::string& n) {
    if (n == "a") return 0.012f;
    if (n == "c") return 0.00405f;  // a dead heat with the player: within one step
    if (n == "player") return 0.00403f;
    return 0.00415f;  // b: a step ahead of both
  };
  Names crossed = {"a", "b", "c", "player"};
  std::sort(crossed.begin(), crossed.end());
  do {
    Names ordered = crossed;
    race_rules::SortByCrossing(ordered, field, pastLine);
    EXPECT_EQ(ordered, (Names{"a", "b", "player", "c"}));
  } while (std::next_permutation(crossed.begin(), crossed.end()));
}

TEST(RaceRules, OpponentsForTheNextRaceDropTheLastFinisherAndThePlayer) {
  auto isPlayer = [](const std::string& n) { return n == "player"; };
  struct Case {
    Names finished;
    Names expected;
  };
  const Case cases[] = {
      {{"A", "player", "B"}, {"A"}},          // the player second of three: A goes on, B is out
      {{"player", "A", "B"}, {"A"}},          // a win keeps everyone but the last
      {{"A", "B", "player"}, {}},             // the player last: the season is lost, nobody goes on
      {{"player", "A"}, {}},                  // two racers: the last and the player are never kept
      {{"A", "player"}, {}},
      {{"A", "player", "B", "C"}, {"A", "B"}},
  };
  for (const Case& c : cases) {
    int rank = race_rules::RankOf(c.finished, std::string("player"));
    EXPECT_EQ(race_rules::OpponentsForNextTour(c.finished, rank, isPlayer), c.expected) << c.finished.size();
  }
}

TEST(RaceRules, LanesForOneTwoAndThreeRacersAndNoneBeyond) {
  EXPECT_EQ(race_rules::LaneOffsets(1), (std::vector<float>{0}));
  EXPECT_EQ(race_rules::LaneOffsets(2), (std::vector<float>{1, -1}));
  EXPECT_EQ(race_rules::LaneOffsets(3), (std::vector<float>{0, -1, 1}));
  EXPECT_FALSE(race_rules::LaneOffsets(4).has_value());
  EXPECT_FALSE(race_rules::LaneOffsets(0).has_value());
}

TEST(RaceRules, MistakeRatesFollowThePower) {
  // The built-in tuning values: 0.1 default and 0.2 minimum.
  EXPECT_NEAR(race_rules::MistakeRate(10, 0.1f, 0.2f), 0.29f, 1e-6f);
  EXPECT_NEAR(race_rules::MistakeRate(90, 0.1f, 0.2f), 0.21f, 1e-6f);
  EXPECT_NEAR(race_rules::FormerMistakeRate(10), 0.9f, 1e-6f);
  EXPECT_NEAR(race_rules::FormerMistakeRate(90), 0.1f, 1e-6f);
}

TEST(RaceRules, SpecialLooksBySeason) {
  const std::pair<int, int> table[] = {{1, 0}, {2, 0}, {3, 10}, {4, 15}, {5, 20}, {6, 25}, {40, 25}};
  for (auto [season, percent] : table) EXPECT_EQ(race_rules::RandomizePercentage(season), percent) << season;
}

class AiPowerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
    FirebaseController::RestoreInitialValues();
  }
};

TEST_F(AiPowerTest, StoredPowerReadsClampedAndIsStoredClampedToZero) {
  EXPECT_EQ(GamePlayManager::AiPower(), FirebaseController::AIStartValue);  // nothing stored yet
  GamePlayManager::SetAiPower(0);
  EXPECT_EQ(engine::Prefs::GetInt("AiPower", -1), 0);
  EXPECT_EQ(GamePlayManager::AiPower(), 1);  // 0 reads as 1
  GamePlayManager::SetAiPower(race_rules::AiPowerAfterRace(1, 2, 3, 3));
  EXPECT_EQ(engine::Prefs::GetInt("AiPower", -1), 0);  // 1 - 3 is stored as 0
  GamePlayManager::SetAiPower(500);
  EXPECT_EQ(GamePlayManager::AiPower(), FirebaseController::MaxAiPower);
}

// Tuned points and long careers end at the int range's edge instead of wrapping.
TEST(RaceRules, PowerAndGoldArithmeticHoldsAtTheEdgesOfTheRange) {
  EXPECT_EQ(race_rules::AiPowerAfterRace(90, 1, INT_MAX, 3), INT_MAX);
  EXPECT_EQ(race_rules::AiPowerAfterRace(1, 2, 3, INT_MAX), 1 - INT_MAX);
  EXPECT_EQ(race_rules::AiPowerAfterRace(-5, 2, 3, INT_MAX), INT_MIN);
  EXPECT_EQ(race_rules::AiPowerAfterRace(10, 1, -INT_MAX, 3), 10 - INT_MAX);
  EXPECT_EQ(race_rules::AddGold(INT_MAX - 10, 50), INT_MAX);
  EXPECT_EQ(race_rules::AddGold(100, 50), 150);
  EXPECT_EQ(race_rules::AddGold(10, -50), 0);
  EXPECT_EQ(race_rules::AddGold(INT_MAX, static_cast<long long>(INT_MAX) * INT_MAX), INT_MAX);
}

TEST_F(AiPowerTest, OnlyAWinRaisesThePower) {
  EXPECT_EQ(race_rules::AiPowerAfterRace(20, 1, 3, 3), 23);
  EXPECT_EQ(race_rules::AiPowerAfterRace(20, 2, 3, 3), 17);  // second of three still lowers it
  EXPECT_EQ(race_rules::AiPowerAfterRace(20, 3, 3, 3), 17);
}

}  // namespace
