/*
 * Builds levels out of small generated stage templates and checks the stages that LevelManager
 * places. The fixture fills a template set, assigns an empty LevelData to the GameManager and
 * hands the set to the manager; each test then calls CreateLevel with a hand-made level or null
 * and reads the result back through the stage getters. FunStageFrequency and the log sink are
 * process-wide, so tests change them freely and TearDown puts them back. Level ids matter
 * throughout, because asking again for the id that is already standing does not rebuild it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/firebase_controller.h"
#include "core/game_manager.h"
#include "engine/core/log.h"
#include "levels/level_data.h"
#include "levels/level_manager.h"
#include "levels/stage_builder.h"
#include "support/scene_test.h"

using engine::Vec3;

namespace {

// A straight template of `length` whose track ends `drop` lower than it starts.
StageTemplate Template(int id, StageKind kind, float length, float drop = 0.0f) {
  // The track runs along z through three points, and the drop falls wholly in its second half:
  // length 24 with drop 3 gives (0, 0, 0), (0, 0, 12) and (0, -3, 24).
  StageTemplate t;
  t.file = "test_" + std::to_string(id);
  t.stageId = id;
  t.kind = kind;
  t.points = {{0, 0, 0}, {0, 0, length / 2}, {0, -drop, length}};
  return t;
}

// Leaves levelType at its default. The stage list is taken by value and moved into the record.
LevelPtr MakeLevel(int id, std::vector<int32_t> stages) {
  auto level = std::make_shared<Level>();
  level->levelId = id;
  level->obstacleIds = std::move(stages);
  return level;
}

class LevelManagerTest : public testsupport::SceneTest {
 protected:
  void SetUp() override {
    savedFrequency_ = FirebaseController::FunStageFrequency;
    engine::GameObject& templates = Create("templates");
    // Switched off before anything is built beneath it, so the templates hang under an inactive
    // object and serve as sources for the placed stages.
    templates.SetActive(false);
    auto add = [&](StageTemplate t) -> engine::Ref<StageScript> {
      return StageBuilder::Build(Scene(), t, "content", &templates.GetTransform());
    };
    // The ids tell the two finish stages apart later: 1 ends a normal level and 99 a bonus level.
    set_.startStage = add(Template(0, StageKind::Start, 10));
    set_.finishStage = add(Template(1, StageKind::Finish, 14));
    set_.bonusFinalStage = add(Template(99, StageKind::BonusFinish, 16));
    // Stage 3 is the only template with a drop; the lifting test depends on that, and on stages 2
    // and 4 being flat.
    set_.stages = {add(Template(2, StageKind::Obstacle, 20)), add(Template(3, StageKind::Obstacle, 24, 3.0f)),
                   add(Template(4, StageKind::Obstacle, 22))};
    set_.funStages = {add(Template(40, StageKind::Fun, 18))};
    set_.bonusStages = {add(Template(50, StageKind::Bonus, 30)), add(Template(51, StageKind::Bonus, 32))};

    // The level-generation asset being assigned selects the catalogue path of the builder.
    game_ = &Create("game").AddComponent<GameManager>();
    // An empty asset is enough, since the tests pass their level definitions to CreateLevel
    // themselves.
    game_->levelData = std::make_shared<LevelData>();
    manager_ = &Create("levels").AddComponent<LevelManager>();
    manager_->templates = set_;
  }
  void TearDown() override {
    FirebaseController::FunStageFrequency = savedFrequency_;
    // Some tests install a sink that captures a local vector by reference; it has to go before
    // later code logs into a vector that no longer exists.
    engine::Log::SetSink({});
    SceneTest::TearDown();
  }

  // Lists the names in track order, so a comparison checks both which stages were placed and
  // where.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (auto& s : manager_->GetAllStages()) names.push_back(s->Owner().Name());
    return names;
  }
  bool HasFunStage() const {
    for (auto& s : manager_->GetAllStages())
      if (s->Owner().Name() == "FunStage") return true;
    return false;
  }

  StageTemplateSet set_;
  GameManager* game_ = nullptr;
  LevelManager* manager_ = nullptr;
  int32_t savedFrequency_ = 30;
};

TEST_F(LevelManagerTest, NormalLevelPlacesNamedStagesEndToEnd) {
  // Frequency 0 keeps the random fun stage out, which makes the names, count and length exact.
  FirebaseController::FunStageFrequency = 0;
  int created = 0;
  auto sub = manager_->onLevelCreated.Subscribe([&] { ++created; });
  LevelPtr level = MakeLevel(7, {4, 2});
  manager_->CreateLevel(level, false);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(manager_->CurrentLevel, level);
  EXPECT_EQ(manager_->stageCount, 2);
  // Obstacles are numbered by their place in the level, not by template id: id 4 becomes Obstacle1
  // and id 2 Obstacle2.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Initial Stage", "Obstacle1", "Obstacle2", "Final Stage"}));
  // Index 0 is the initial stage, so index 1 is the first entry of the level's own list.
  EXPECT_EQ(manager_->GetStage(1)->stageId, 4);
  EXPECT_TRUE(manager_->GetStage(3)->finalStage);
  EXPECT_NEAR(manager_->TotalLevelLength(), 10 + 22 + 20 + 14, 1e-3f);
  auto stages = manager_->GetAllStages();
  for (size_t i = 1; i < stages.size(); ++i) {
    // Each track must begin where the one before it ended; positions are compared by distance to
    // allow for rounding.
    Vec3 end = stages[i - 1]->Track().GetPoints().back().position;
    Vec3 start = stages[i]->Track().GetPoint(0).position;
    EXPECT_LT((end - start).Magnitude(), 1e-4f) << "gap before stage " << i;
  }
}

TEST_F(LevelManagerTest, SameLevelIdIsNotRebuiltButBonusAndBackAre) {
  // With a fun stage certain to be placed, the comparison below also covers it.
  FirebaseController::FunStageFrequency = 100;
  manager_->CreateLevel(MakeLevel(7, {2, 4}), false);
  auto first = manager_->GetAllStages();
  manager_->CreateLevel(MakeLevel(7, {3}), false);  // same id: left untouched, fun stage too
  // Compares references to the placed stages, so rebuilding them would fail the check even with
  // the same names. The different stage list {3} is ignored because the id matches.
  EXPECT_EQ(manager_->GetAllStages(), first);

  manager_->CreateLevel(nullptr, true);
  // No definition was passed, so the manager made this level itself, with an id from 1000 to 1499
  // and two stages.
  EXPECT_EQ(manager_->CurrentLevel->levelType, LevelType::BonusLevel);
  EXPECT_GE(manager_->CurrentLevel->levelId, 1000);
  EXPECT_LT(manager_->CurrentLevel->levelId, 1500);
  EXPECT_EQ(manager_->CurrentLevel->obstacleIds.size(), 2u);
  EXPECT_EQ(manager_->GetAllStages().back()->stageId, 99);
  Step();  // the old stages go at the end of the frame
  // A reference to a destroyed stage tests false, which shows that the replaced level is gone.
  for (auto& old : first) EXPECT_FALSE(old);

  // Id 7 is built again here because the standing level is now the bonus one; its finish is stage
  // 1 instead of 99.
  manager_->CreateLevel(MakeLevel(7, {2, 4}), false);
  EXPECT_EQ(manager_->CurrentLevel->levelId, 7);
  EXPECT_EQ(manager_->GetAllStages().back()->stageId, 1);

  // The bonus round asked for with the standing catalogue level still gets the bonus level.
  manager_->CreateLevel(MakeLevel(7, {2, 4}), true);
  EXPECT_EQ(manager_->CurrentLevel->levelType, LevelType::BonusLevel);
}

TEST_F(LevelManagerTest, FunStageFrequencyDecidesWhetherAFunStageComes) {
  struct Case {
    int frequency;
    std::vector<int32_t> stages;
    // What must hold in each of the runs; a case that sets neither flag would get only the
    // position check.
    bool always, never;
  } cases[] = {{100, {2, 4}, true, false}, {100, {2, 4, 2}, true, false}, {0, {2, 4, 2}, false, true},
               {100, {2}, false, true}};
  int id = 0;
  for (const Case& c : cases) {
    FirebaseController::FunStageFrequency = c.frequency;
    for (int run = 0; run < 20; ++run) {
      // A fresh id for each run forces a rebuild; with a repeated id the loop would look at the
      // same stages 20 times.
      manager_->CreateLevel(MakeLevel(++id, c.stages), false);
      bool fun = HasFunStage();
      if (c.always) {
        ASSERT_TRUE(fun) << "frequency " << c.frequency;
      }
      if (c.never) {
        ASSERT_FALSE(fun) << "frequency " << c.frequency << " stages " << c.stages.size();
      }
      if (fun) {
        // Never before the first obstacle stage, never directly before the finish stage.
        auto names = Names();
        auto at = std::find(names.begin(), names.end(), "FunStage") - names.begin();
        // Initial stage and first obstacle take indexes 0 and 1. For {2, 4} the five names leave
        // index 2 alone; for {2, 4, 2} the six names leave 2 or 3. A single obstacle leaves no
        // such place, hence the never case at frequency 100.
        EXPECT_GE(at, 2);
        EXPECT_LT(at, static_cast<long>(names.size()) - 2);
      }
    }
  }
}

TEST_F(LevelManagerTest, LevelBelowZeroIsLiftedTogetherWithItsMeshes) {
  FirebaseController::FunStageFrequency = 0;
  manager_->CreateLevel(MakeLevel(1, {2, 4}), false);
  EXPECT_EQ(manager_->GetTransform().Position(), Vec3::Zero());  // all at 0: not lifted

  manager_->CreateLevel(MakeLevel(2, {3, 2}), false);  // stage 3 drops by 3
  // Stage 3 comes first and ends at -3, and the flat stage 2 carries on at that height, so the
  // whole level goes up by 3.
  EXPECT_NEAR(manager_->GetTransform().Position().y, 3.0f, 1e-4f);
  // Starts above any height in this level, so the first point replaces it.
  float lowest = 1e9f;
  for (auto& s : manager_->GetAllStages())
    for (auto& p : s->Track().GetPoints()) lowest = std::min(lowest, p.position.y);
  EXPECT_NEAR(lowest, 0.0f, 1e-4f);
  StageScript* obstacle = manager_->GetStage(1);
  // The stage root sits on its track's first point again after the lift.
  EXPECT_NEAR((obstacle->GetTransform().Position() - obstacle->Track().GetPoint(0).position).Magnitude(), 0.0f, 1e-4f);
}

TEST_F(LevelManagerTest, GetStageClampsTheIndex) {
  FirebaseController::FunStageFrequency = 0;
  // With no stages there is nothing to clamp to, so the result is null.
  EXPECT_EQ(manager_->GetStage(0), nullptr);  // nothing built yet
  manager_->CreateLevel(MakeLevel(1, {2, 4}), false);
  // Indexes below the range give the first stage and indexes above it the last. LengthOfStage and
  // GetSplineComputerForStage follow the same rule.
  EXPECT_EQ(manager_->GetStage(-1)->Owner().Name(), "Initial Stage");
  EXPECT_EQ(manager_->GetStage(99)->Owner().Name(), "Final Stage");
  EXPECT_NEAR(manager_->LengthOfStage(99), 14.0f, 1e-3f);
  // Compares addresses: the call has to return the stage's own track, not a copy.
  EXPECT_EQ(manager_->GetSplineComputerForStage(-5), &manager_->GetStage(0)->Track());
}

TEST_F(LevelManagerTest, MissingTemplateOrDefinitionIsSkippedWithAWarning) {
  FirebaseController::FunStageFrequency = 0;
  std::vector<std::string> warnings;
  engine::Log::SetSink([&](engine::LogLevel level, std::string_view line) {
    if (level == engine::LogLevel::Warning) warnings.emplace_back(line);
  });
  manager_->CreateLevel(MakeLevel(5, {2, 77, 4}), false);
  // The skipped id keeps its number: 77 was second in the list, so there is no Obstacle2 and stage
  // 4 is still Obstacle3.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Initial Stage", "Obstacle1", "Obstacle3", "Final Stage"}));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("stage id 77"), std::string::npos) << warnings[0];

  manager_->CreateLevel(nullptr, false);  // an empty catalogue: the test level keeps the game going
  EXPECT_EQ(manager_->CurrentLevel->levelType, LevelType::TestLevel);
  EXPECT_EQ(manager_->CurrentLevel->levelId, -1);
  // The test level takes the three obstacle templates in order; with the initial and final stages
  // that makes 5 placed.
  EXPECT_EQ(manager_->CurrentLevel->obstacleIds, (std::vector<int32_t>{2, 3, 4}));
  EXPECT_EQ(manager_->StageCountPlaced(), 5);
}

// A tuned list of 3,000 stage ids froze start-up for half a minute; a level is capped, with a
// warning, and still ends on its finish stage.
TEST_F(LevelManagerTest, ALevelBeyondTheStageCapIsCutWithAWarning) {
  FirebaseController::FunStageFrequency = 0;
  std::vector<std::string> warnings;
  engine::Log::SetSink([&](engine::LogLevel level, std::string_view line) {
    if (level == engine::LogLevel::Warning) warnings.emplace_back(line);
  });
  manager_->CreateLevel(MakeLevel(5, std::vector<int32_t>(3000, 2)), false);
  // The cap counts the level's own stages, not the two ends: 64 + 2 = 66 placed, with the finish
  // stage at index 65.
  EXPECT_EQ(manager_->StageCountPlaced(), LevelManager::kMaxStagesPerLevel + 2);
  EXPECT_TRUE(manager_->GetStage(LevelManager::kMaxStagesPerLevel + 1)->finalStage);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "Level 5: 3000 stages are more than a level may have; the first 64 are built");
}

// With no finish template the race of a level could never end; the builder says so.
TEST_F(LevelManagerTest, ALevelWithoutAFinishIsReported) {
  std::vector<std::string> warnings;
  engine::Log::SetSink([&](engine::LogLevel level, std::string_view line) {
    if (level == engine::LogLevel::Warning) warnings.emplace_back(line);
  });
  manager_->templates.finishStage.Reset();
  manager_->CreateLevel(MakeLevel(5, {2}), false);
  // Guards the back() below, which needs at least one entry.
  ASSERT_FALSE(warnings.empty());
  EXPECT_EQ(warnings.back(), "LevelManager: level 5 has no finish stage; its race cannot end");
}

TEST_F(LevelManagerTest, WithoutLevelAssetTheTestLevelIsBuilt) {
  // Without the asset the passed definition is not used: the level asks for stage 2 alone, yet
  // three obstacles appear.
  game_->levelData.reset();
  manager_->CreateLevel(MakeLevel(5, {2}), false);
  EXPECT_EQ(manager_->CurrentLevel->levelType, LevelType::TestLevel);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Initial Stage", "Obstacle1", "Obstacle2", "Obstacle3", "Final Stage"}));
}

TEST_F(LevelManagerTest, SecondBuilderDestroysItself) {
  LevelManager& second = Create("second").AddComponent<LevelManager>();
  EXPECT_EQ(LevelManager::Instance.Get(), manager_);
  // Destruction is only pending at this point, so the second object can still be asked about it.
  EXPECT_TRUE(second.Owner().IsDestroyPending());
}

}  // namespace
