// Level generation: the turn rule, the reordering, the list chosen by StageCountInLevel, the
// asset file, and the template sets that cannot be drawn from.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/firebase_controller.h"
#include "core/game_scene.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "levels/level_data.h"
#include "levels/level_data_file.h"

namespace {

using D = StageDirection;

// Two stages of each direction: after a Right or a Left there is still something to draw, and each
// stage has a partner of its own direction for the reordering.
const std::vector<StageTemplateInfo> kMixed = {{1, D::Straight}, {2, D::Right}, {3, D::Left}, {4, D::Right},
                                               {5, D::Left},     {6, D::Straight}};

// Looks the id up by linear search. An unknown id records a failure without stopping the test, and
// Straight is returned so that the calling loop can go on.
StageDirection DirectionOf(int id, const std::vector<StageTemplateInfo>& stages) {
  for (const StageTemplateInfo& s : stages)
    if (s.stageId == id) return s.stageDirection;
  ADD_FAILURE() << "unknown stage " << id;
  return D::Straight;
}

/// No two turning stages in a row turn the same way; straight stages between them do not count.
void ExpectAlternatingTurns(const std::vector<int>& ids, const std::vector<StageTemplateInfo>& stages) {
  // Straight stands for "no turn yet", so the first turn passes whichever way it goes.
  D last = D::Straight;
  for (int id : ids) {
    D d = DirectionOf(id, stages);
    // Skipping leaves last as it was: in {2, 1, 4} the Right of stage 2 is still remembered at
    // stage 4, which is then reported.
    if (d == D::Straight) continue;
    EXPECT_NE(d, last) << "two " << (d == D::Right ? "Right" : "Left") << " turns in a row";
    last = d;
  }
}

// The tuning values are static and the random generator is shared, so both are put back to a known
// state before each test; otherwise a StageCountInLevel set by one test would reach the next.
class LevelGenerationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetFilter(engine::LogLevel::Warning);  // generation writes a line per level
    // A fixed seed makes the draws, and so the outcome of the random checks below, repeatable.
    engine::Random::InitState(7);
    FirebaseController::RestoreInitialValues();
  }
};

TEST_F(LevelGenerationTest, GeneratedListsFollowTheTurnRule) {
  LevelData data;
  // GenerateLevelData returns an optional problem text, so a false result means that generation
  // succeeded.
  ASSERT_FALSE(data.GenerateLevelData(kMixed));
  // Holds the levels by reference, so the lists are not copied; data must outlive these entries.
  struct List {
    const LevelPtrList& levels;
    std::set<size_t> lengths;
  };
  for (const List& list : {List{data.generatedLevelsWith2Stages, {2}}, List{data.generatedLevelsWith3Stages, {3}},
                           List{data.generatedLevelsWith2and3Stages, {2, 3}}}) {
    ASSERT_EQ(list.levels.size(), 100u);
    std::set<size_t> lengths;
    // The level id must equal the position in its list, so each of the three lists counts from 0
    // to 99 by itself.
    for (size_t i = 0; i < list.levels.size(); ++i) {
      EXPECT_EQ(list.levels[i]->levelId, static_cast<int>(i));
      EXPECT_EQ(list.levels[i]->levelType, LevelType::NormalLevel);
      lengths.insert(list.levels[i]->obstacleIds.size());
      ExpectAlternatingTurns(list.levels[i]->obstacleIds, kMixed);
    }
    // Comparing whole sets also demands that each length occurs: the mixed list fails if its 100
    // levels all have two stages.
    EXPECT_EQ(lengths, list.lengths);
  }
  // The three lists are independent draws of separate records.
  EXPECT_NE(data.generatedLevelsWith2Stages[0], data.generatedLevelsWith2and3Stages[0]);
}

// With one stage per turning direction, the first draw fixes the rest: after 10 only 20 is
// allowed, then 10 again. That leaves two sequences of two stages and two of three, and the set
// must hold exactly these four.
TEST_F(LevelGenerationTest, OneRightAndOneLeftOnlyAlternate) {
  const std::vector<StageTemplateInfo> pair = {{10, D::Right}, {20, D::Left}};
  LevelData data;
  ASSERT_FALSE(data.GenerateLevelData(pair));
  std::set<std::vector<int>> seen;
  for (const LevelPtrList* list : {&data.generatedLevelsWith2Stages, &data.generatedLevelsWith3Stages,
                                   &data.generatedLevelsWith2and3Stages})
    for (const LevelPtr& level : *list) seen.insert(level->obstacleIds);
  EXPECT_EQ(seen, (std::set<std::vector<int>>{{10, 20}, {20, 10}, {10, 20, 10}, {20, 10, 20}}));
}

TEST_F(LevelGenerationTest, StraightStagesDoNotResetTheLastTurn) {
  D last = D::Right;
  const std::vector<StageTemplateInfo> stages = {{1, D::Straight}, {2, D::Right}, {3, D::Left}};
  std::map<int, int> counts;
  for (int i = 0; i < 300; ++i) {
    // The draw takes last by reference and overwrites it when a turn comes out, so the old value
    // is kept for the comparison.
    D before = last;
    int id = LevelData::GetNewStageIdForLevel(last, stages);
    ++counts[id];
    if (id == 1) {
      EXPECT_EQ(last, before);
    } else {
      // A drawn turn must differ from the one before: stage 2 may not follow a Right, nor stage 3
      // a Left.
      EXPECT_NE(before, id == 2 ? D::Right : D::Left);
    }
  }
  // Three distinct keys mean that each stage was drawn at least once and that no other id, such as
  // the -1 for "nothing to draw", turned up.
  EXPECT_EQ(counts.size(), 3u);
}

// The swap involves the first stage alone: in {1, 3, 5, 2, 4} stages 1 and 5 change places, while
// the two Rights 2 and 4 stay where they are.
TEST_F(LevelGenerationTest, ShuffleSwapsTheFirstStageWithALaterOneOfItsDirection) {
  const std::vector<StageTemplateInfo> stages = {{1, D::Straight}, {2, D::Right}, {3, D::Left},
                                                 {4, D::Right},    {5, D::Straight}};
  struct Case {
    std::vector<int> in, out;
  };
  const Case cases[] = {
      {{2, 1, 4}, {4, 1, 2}},        // Right with the later Right
      {{1, 2, 5}, {5, 2, 1}},        // Straight with Straight
      {{3, 1}, {3, 1}},              // no partner
      {{2, 4}, {4, 2}},
      {{2}, {2}},                    // too short to consider
      {{1, 3, 5, 2, 4}, {5, 3, 1, 2, 4}},  // position 1 (Left) has no later Left
      {{99, 1, 1}, {99, 1, 1}},      // an id without a template stays put
  };
  for (const Case& c : cases) {
    // The shuffle works in place, so it gets a copy of the constant input.
    std::vector<int> ids = c.in;
    LevelData::ShuffleStagesInLevel(ids, stages);
    EXPECT_EQ(ids, c.out);
  }
}

TEST_F(LevelGenerationTest, StageCountSelectsTheList) {
  LevelData data;
  ASSERT_FALSE(data.GenerateLevelData(kMixed));
  struct Case {
    int stageCount;
    const LevelPtrList* list;
  };
  // Counts other than 2 and 3, including zero and negative ones, fall back to the mixed list.
  for (Case c : {Case{2, &data.generatedLevelsWith2Stages}, Case{3, &data.generatedLevelsWith3Stages},
                 Case{4, &data.generatedLevelsWith2and3Stages}, Case{0, &data.generatedLevelsWith2and3Stages},
                 Case{-1, &data.generatedLevelsWith2and3Stages}}) {
    // The count is changed after generation, so it has to be read on each GeneratedLevels call
    // rather than while the lists are drawn.
    FirebaseController::StageCountInLevel = c.stageCount;
    // The elements are shared pointers, so equality means the same records in the same order, not
    // merely equal contents.
    EXPECT_EQ(data.GeneratedLevels(), *c.list) << c.stageCount;
  }
}

TEST_F(LevelGenerationTest, GeneratedLevelsIsANewListOfTheSameRecords) {
  LevelData data;
  ASSERT_FALSE(data.GenerateLevelData(kMixed));
  // No stage count is set here; the test relies on the restored StageCountInLevel selecting the
  // two-stage list.
  LevelPtrList first = data.GeneratedLevels();
  LevelPtrList second = data.GeneratedLevels();
  EXPECT_EQ(first[5].get(), second[5].get());
  // Shortens this copy only. Its element 0 is now the record with index 1 in data, which is why
  // the write below shows up at index 1 there.
  first.erase(first.begin());
  EXPECT_EQ(data.generatedLevelsWith2Stages.size(), 100u);
  EXPECT_EQ(second.size(), 100u);
  first[0]->obstacleIds = {42};  // the records are shared
  EXPECT_EQ(data.generatedLevelsWith2Stages[1]->obstacleIds, std::vector<int>{42});
}

TEST_F(LevelGenerationTest, UndrawableTemplateSetsStopWithAReason) {
  LevelData data;
  ASSERT_FALSE(data.GenerateLevelData(kMixed));
  // Copies the pointers, so the later comparison notices a redrawn list even if the new levels
  // happened to have the same stages.
  LevelPtrList before = data.generatedLevelsWith2Stages;
  struct Case {
    std::vector<StageTemplateInfo> stages;
    const char* reason;
  };
  const Case cases[] = {
      {{{1, D::Right}, {2, D::Right}}, "turn only Right"},
      {{{1, D::Left}}, "turn only Left"},
      {{}, "empty"},
  };
  for (const Case& c : cases) {
    std::optional<std::string> problem = data.GenerateLevelData(c.stages);
    // Must be an ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(problem) << c.reason;
    EXPECT_NE(problem->find(c.reason), std::string::npos) << *problem;
    EXPECT_EQ(data.generatedLevelsWith2Stages, before);  // the old draws stay
  }
  // A single turn after a straight start is fine; only a second one has nowhere to go.
  D last = D::Straight;
  const std::vector<StageTemplateInfo> rightOnly = {{1, D::Right}};
  EXPECT_EQ(LevelData::GetNewStageIdForLevel(last, rightOnly), 1);
  // The first call set last to Right, and the only stage is a Right, so nothing can be drawn and
  // the result is -1.
  EXPECT_EQ(LevelData::GetNewStageIdForLevel(last, rightOnly), -1);
}

TEST_F(LevelGenerationTest, AssetFileRoundTripsAndTheShippedOneIsComplete) {
  LevelData data;
  ASSERT_FALSE(data.GenerateLevelData(kMixed));
  // Goes through the JSON text in memory, without touching a file; "memory" is the name passed in
  // place of a path.
  LevelDataLoadResult back = LevelDataFile::Parse(LevelDataFile::ToJson(data), "memory");
  ASSERT_TRUE(back.data) << back.error;
  // Samples the first, a middle and the last of the 100 records.
  for (int i : {0, 57, 99}) {
    EXPECT_EQ(back.data->generatedLevelsWith2and3Stages[i]->obstacleIds, data.generatedLevelsWith2and3Stages[i]->obstacleIds);
    EXPECT_EQ(back.data->generatedLevelsWith3Stages[i]->levelId, i);
  }

  LevelDataLoadResult shipped = LevelDataFile::Load(DefaultLevelDataPath());
  // The error text is printed on failure, and stopping here keeps the loop from dereferencing a
  // missing result.
  ASSERT_TRUE(shipped.data) << shipped.error;
  for (const LevelPtrList* list : {&shipped.data->generatedLevelsWith2Stages, &shipped.data->generatedLevelsWith3Stages,
                                   &shipped.data->generatedLevelsWith2and3Stages}) {
    ASSERT_EQ(list->size(), 100u);
    for (size_t i = 0; i < list->size(); ++i) EXPECT_EQ((*list)[i]->levelId, static_cast<int>(i));
  }
}

TEST_F(LevelGenerationTest, BadAssetFieldsAreNamed) {
  struct Case {
    const char* text;
    const char* field;
  };
  // One fault per text: a record without levelId, an unknown levelType, and a number where a list
  // belongs. The expected path carries the list name and, for a fault inside a record, its index
  // and field.
  const Case cases[] = {
      {R"({"generatedLevelsWith2Stages": [{"obstacleIds": []}], "generatedLevelsWith3Stages": [],
           "generatedLevelsWith2and3Stages": []})",
       "generatedLevelsWith2Stages[0].levelId"},
      {R"({"generatedLevelsWith2Stages": [], "generatedLevelsWith3Stages": [{"levelId": 1, "obstacleIds": [2],
           "levelType": "Boss"}], "generatedLevelsWith2and3Stages": []})",
       "generatedLevelsWith3Stages[0].levelType"},
      {R"({"generatedLevelsWith2Stages": [], "generatedLevelsWith3Stages": [], "generatedLevelsWith2and3Stages": 5})",
       "generatedLevelsWith2and3Stages"},
  };
  for (const Case& c : cases) {
    LevelDataLoadResult r = LevelDataFile::Parse(c.text, "asset.json");
    EXPECT_FALSE(r.data);
    EXPECT_NE(r.error.find("asset.json"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(c.field), std::string::npos) << r.error;
  }
}

}  // namespace
