// The authored stage set and the committed level asset, loaded and raced as the game does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/firebase_controller.h"
#include "core/game_manager.h"
#include "engine/core/log.h"
#include "engine/json/json_file.h"
#include "levels/level_data.h"
#include "levels/level_data_file.h"
#include "levels/level_manager.h"
#include "levels/physics_simulation.h"
#include "support/placeholder_racer.h"
#include "levels/stage_library.h"
#include "levels/stage_template_loader.h"
#include "support/scene_test.h"

namespace fs = std::filesystem;

namespace {

// Initialised before main runs, so DefaultContentRoot cannot depend on anything a test or fixture
// sets up. The tests append "/stages" and "/levels" to it.
const std::string kContent = StageLibrary::DefaultContentRoot();

// Collects warnings and errors for as long as it lives. The sink holds a pointer to this object,
// and the destructor installs an empty sink instead of putting an earlier one back. Captures
// therefore must not overlap: the end of an inner one would also silence the outer one.
class LogCapture {
 public:
  LogCapture() {
    engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
      // The line arrives as a view, so it is copied into a string that lasts beyond the logging
      // call. Levels below Warning are dropped, which lets the tests count entries exactly.
      if (level >= engine::LogLevel::Warning) warnings.emplace_back(line);
    });
  }
  ~LogCapture() { engine::Log::SetSink({}); }
  std::vector<std::string> warnings;
};

class StageContentTest : public testsupport::SceneTest {
 protected:
  void SetUp() override {
    // The frequency is a static shared by the whole process. It is saved before anything can
    // change it, because one test raises it to 100.
    savedFrequency_ = FirebaseController::FunStageFrequency;
    {
      // The capture has a scope of its own so that it is gone before a test body opens another.
      // The warnings are copied out to outlast it.
      LogCapture log;
      set_ = StageLibrary::Load(Scene(), kContent);
      loadWarnings_ = log.warnings;
    }
    game_ = &Create("game").AddComponent<GameManager>();
    game_->levelData = std::make_shared<LevelData>();
    manager_ = &Create("levels").AddComponent<LevelManager>();
    // The manager works on its own copy of the set. A test may clear the manager's list and still
    // read the full set through AllTemplates.
    manager_->templates = set_;
  }
  void TearDown() override {
    FirebaseController::FunStageFrequency = savedFrequency_;
    SceneTest::TearDown();
  }

  // Gathers obstacle, fun and bonus templates in that order and leaves out the start, finish and
  // bonus final stages. The pointers own nothing and last only as long as the loaded stages do.
  std::vector<StageScript*> AllTemplates() const {
    std::vector<StageScript*> all;
    for (auto* list : {&set_.stages, &set_.funStages, &set_.bonusStages})
      for (auto& s : *list) all.push_back(s.Get());
    return all;
  }

  StageTemplateSet set_;
  std::vector<std::string> loadWarnings_;
  GameManager* game_ = nullptr;
  LevelManager* manager_ = nullptr;
  int32_t savedFrequency_ = 30;
};

TEST_F(StageContentTest, EveryStageFileLoadsWithoutAWarning) {
  // gtest builds the message only when the expectation fails, so front() is not reached while the
  // list is empty.
  EXPECT_TRUE(loadWarnings_.empty()) << loadWarnings_.front();
  size_t files = 0;
  // The comparison yields 0 or 1, so files with another extension add nothing to the count.
  for (const auto& entry : fs::directory_iterator(kContent + "/stages")) files += entry.path().extension() == ".json";
  // The 3 stands for the start, finish and bonus final stages, which are held outside the lists.
  // With the smallest allowed lists, 14, 2 and 2, the folder would need 21 files. Equality also
  // catches a file that was dropped without a warning.
  EXPECT_EQ(files, 3 + set_.stages.size() + set_.funStages.size() + set_.bonusStages.size());
  ASSERT_TRUE(set_.startStage && set_.finishStage && set_.bonusFinalStage);
  EXPECT_GE(set_.stages.size(), 14u);
  EXPECT_GE(set_.funStages.size(), 2u);
  EXPECT_GE(set_.bonusStages.size(), 2u);
}

TEST_F(StageContentTest, StageSetCarriesEveryMoveTypeTurnAndBonusData) {
  std::set<MoveType> moves;
  std::set<StageDirection> turns;
  for (StageScript* s : AllTemplates())
    for (const auto& entry : s->animationTypeData) moves.insert(entry.moveType);
  for (auto& s : set_.stages) {
    EXPECT_GE(s->stageId, 2);
    EXPECT_LE(s->stageId, 33);
    turns.insert(s->stageDirection);
  }
  // Every move but the dance, which only finish and lose dances use (racers stand still in it).
  EXPECT_FALSE(moves.contains(MoveType::dance));
  // The set holds each move once and dance was just ruled out, so a size one below the count means
  // no other move is absent.
  EXPECT_EQ(moves.size(), static_cast<size_t>(kMoveTypeCount) - 1);
  EXPECT_TRUE(turns.contains(StageDirection::Right) && turns.contains(StageDirection::Left));

  int finders = static_cast<int>(set_.bonusFinalStage->GetPositionFinders().size());
  for (auto& bonus : set_.bonusStages) {
    finders += static_cast<int>(bonus->GetPositionFinders().size());
    // Walks the bonus stage's whole tree with an explicit stack, the root included. The visiting
    // order does not matter because the tags end up in a set.
    std::vector<engine::Transform*> stack{&bonus->GetTransform()};
    std::set<std::string> zones;
    while (!stack.empty()) {
      engine::Transform* t = stack.back();
      stack.pop_back();
      zones.insert(t->Owner().Tag());
      for (engine::Transform* c : t->Children()) stack.push_back(c);
    }
    EXPECT_TRUE(zones.contains("MovePoint") && zones.contains("BonusSuccess")) << bonus->Owner().Name();
  }
  EXPECT_GE(finders, 3);  // a bonus level needs two gathering points at least
}

// Both lists are compared as ordered pairs of id and direction. A changed order, a repeated entry
// or a flipped turn fails just as a missing stage does.
TEST_F(StageContentTest, GeneratorTemplateListMatchesTheObstacleStages) {
  auto list = engine::json::ReadFile(kContent + "/levels/stage_templates.json");
  ASSERT_TRUE(list) << list.Error();
  std::vector<std::pair<int, std::string>> listed, authored;
  for (const auto& s : (*list)["stages"]) listed.emplace_back(s["stageId"].get<int>(), s["stageDirection"].get<std::string>());
  for (auto& s : set_.stages) authored.emplace_back(s->stageId, std::string(StageDirectionName(s->stageDirection)));
  EXPECT_EQ(listed, authored);
}

TEST_F(StageContentTest, RampStagesCarryTheirRecordings) {
  int ramps = 0;
  for (StageScript* s : AllTemplates()) {
    PhysicsSimulation* sim = s->GetSimulationData();
    // Templates without a simulation are passed over, so the count of ramps at the end is what
    // keeps this test from succeeding without having checked anything.
    if (!sim) continue;
    ++ramps;
    const auto& points = sim->GetRampData().movePoints;
    // This has to stop the test, since back() on an empty vector is undefined.
    ASSERT_FALSE(points.empty()) << s->Owner().Name();
    EXPECT_LE(points.size(), static_cast<size_t>(PhysicsSimulation::kMaxSteps));
    EXPECT_EQ(points.back().state, PointState::finished) << "the recorded body lands on the ground";
    EXPECT_TRUE(std::any_of(points.begin(), points.end(), [](const PointData& p) { return p.state == PointState::onRamp; }));
  }
  EXPECT_GE(ramps, 1);
}

TEST_F(StageContentTest, EveryCommittedLevelAssemblesWithoutGapsAndAboveZero) {
  LevelDataLoadResult asset = LevelDataFile::Load(kContent + "/levels/level_data.json");
  ASSERT_TRUE(asset.data) << asset.error;
  FirebaseController::FunStageFrequency = 100;  // chain the fun stages in as well
  LogCapture log;
  for (const LevelPtrList* list : {&asset.data->generatedLevelsWith2Stages, &asset.data->generatedLevelsWith3Stages,
                                   &asset.data->generatedLevelsWith2and3Stages}) {
    // Three lists of 100 make 300 levels built in this one test.
    ASSERT_EQ(list->size(), 100u);
    for (const LevelPtr& level : *list) {
      manager_->CurrentLevel.reset();  // ids repeat between the lists
      manager_->CreateLevel(level, false);
      auto stages = manager_->GetAllStages();
      // A build holds three stages more than the level has obstacle ids, so a level with 2 ids
      // must give 5 stages. The loop below relies on the list being in track order.
      ASSERT_EQ(stages.size(), level->obstacleIds.size() + 3) << "level " << level->levelId;
      float lowest = 1e9f;
      for (size_t i = 0; i < stages.size(); ++i) {
        for (const auto& p : stages[i]->Track().GetPoints()) lowest = std::min(lowest, p.position.y);
        // The first stage has no predecessor to join. Every later one must start where the one
        // before it ends, within a tenth of a millimetre.
        if (i == 0) continue;
        engine::Vec3 end = stages[i - 1]->Track().GetPoints().back().position;
        engine::Vec3 start = stages[i]->Track().GetPoint(0).position;
        ASSERT_LT((end - start).Magnitude(), 1e-4f) << "level " << level->levelId << " before stage " << i;
      }
      // The small negative bound leaves room for float rounding when stages are lifted to ground
      // level.
      ASSERT_GE(lowest, -1e-4f) << "level " << level->levelId;
      Step();  // frees the previous build
    }
  }
  EXPECT_TRUE(log.warnings.empty()) << log.warnings.front();
}

TEST_F(StageContentTest, PlaceholderRacerCrossesEveryTemplateToTheEnd) {
  // One long test level through every obstacle, fun and bonus template.
  manager_->templates.stages.clear();
  // Fun and bonus templates go into the obstacle list too, so the manager treats all of them as
  // ordinary stages.
  for (StageScript* s : AllTemplates()) manager_->templates.stages.emplace_back(s);
  // With neither level data nor a level passed in, the manager is expected to place each listed
  // template, plus two more stages.
  game_->levelData.reset();
  manager_->CreateLevel(nullptr, false);
  ASSERT_EQ(manager_->StageCountPlaced(), static_cast<int>(AllTemplates().size()) + 2);

  PlaceholderRacer& racer = Create("racer").AddComponent<PlaceholderRacer>();
  racer.level = manager_;
  racer.actorSpeed = 30.0f;
  racer.PlaceAtStage(0);
  int frames = 0;
  float travelled = 0.0f;
  engine::Vec3 last = racer.WorldPosition();
  // The frame limit turns a racer that never arrives into a failed assertion instead of an endless
  // loop.
  while (!racer.finished && frames < 20000) {
    // A stretch the stage does not advance (speed factor 0) is crossed by its ride (a ramp's
    // replay, a zipline's glide, a swing's flight), which then puts the racer past it.
    if (StageScript* stage = manager_->GetStage(racer.stageIndex)) {
      MovementAnimationData here = stage->GetAnimationDataForDistance(racer.CurrentDistanceInStage());
      if (here.speedFactor == 0.0f) {
        const std::vector<float>& at = stage->SplinePointDistances();
        float from = racer.CurrentDistanceInStage();
        // Segment i ends at point i + 1, and a distance exactly on a point still counts as the
        // segment ending there. The extra centimetre moves the racer into the next one. With
        // points at 0, 4 and 10 and the racer at 2, the area is 0 and the target is 4.01, which
        // lies in area 1.
        float to = at[static_cast<size_t>(stage->GetPointArea(from) + 1)] + 0.01f;
        racer.SetCurrentDistanceInStage(to);
        racer.GetTransform().SetPosition(stage->GetSplineResultForDistance(to).position);
        // The jump is added as distance along the track, and `last` is moved with it. Otherwise
        // the displacement measured after the next Step would count the same stretch twice.
        travelled += to - from;
        last = racer.WorldPosition();
      }
    }
    Step();
    travelled += (racer.WorldPosition() - last).Magnitude();
    last = racer.WorldPosition();
    ++frames;
  }
  ASSERT_TRUE(racer.finished) << "stuck on stage " << racer.stageIndex << " at " << racer.CurrentDistanceInStage();
  EXPECT_EQ(racer.completedStages, manager_->StageCountPlaced());
  // The index lies far past the last stage, and the test relies on getting the final stage back
  // for it.
  engine::Vec3 end = manager_->GetStage(99)->Track().GetPoints().back().position;
  EXPECT_LT((racer.WorldPosition() - end).Magnitude(), 1e-2f);
  // The displacements follow the tracks: the path is as long as the level, give or take the
  // chords of curved tracks.
  EXPECT_NEAR(travelled, manager_->TotalLevelLength(), manager_->TotalLevelLength() * 0.01f);
}

// Broken copies of a real template, each next to a good file: the broken one is skipped with a
// warning that names the file and the field, the good one still loads.
TEST(StageLoaderTest, BrokenTemplateIsSkippedWithANamedWarning) {
  // The cases below edit fields of this file by path, so it must keep a first movement entry, mesh
  // and check point, at least two track points and an obstacle animation.
  auto good = engine::json::ReadFile(kContent + "/stages/02_hammer_lane.json");
  ASSERT_TRUE(good) << good.Error();
  struct Case {
    const char* what;
    std::function<void(engine::json::Value&)> breakIt;
    // The quotes are part of the expected text. "movement" in quotes therefore does not match a
    // warning about "movement[0].range", and a case cannot pass on a neighbouring field.
    const char* field;
  } cases[] = {
      {"no id", [](auto& v) { v.erase("stageId"); }, "\"stageId\""},
      {"unknown move", [](auto& v) { v["movement"][0]["moveType"] = "fly"; }, "\"movement[0].moveType\""},
      {"dance stretch", [](auto& v) { v["movement"][0]["moveType"] = "dance"; }, "\"movement[0].moveType\""},
      {"range past the track", [](auto& v) { v["movement"][0]["range"] = {0, 9}; }, "\"movement\""},
      {"track off the origin", [](auto& v) { v["track"]["points"][0] = {1, 0, 0}; }, "\"track.points\""},
      {"one point", [](auto& v) { v["track"]["points"] = {{0, 0, 0}}; }, "\"track.points\""},
      {"unknown tag", [](auto& v) { v["meshes"][0]["tag"] = "Lava"; }, "\"meshes[0].tag\""},
      {"mesh typo", [](auto& v) { v["meshes"][0]["mesh"]["shape"] = "cube"; }, "\"meshes[0].mesh.shape\""},
      {"strip ending before it starts",
       [](auto& v) { v["meshes"][0]["mesh"] = {{"shape", "trackStrip"}, {"from", 3}, {"to", 2}}; }, "\"meshes[0].mesh.to\""},
      {"strip starting before the track", [](auto& v) { v["meshes"][0]["mesh"] = {{"shape", "trackStrip"}, {"from", -1}}; },
       "\"meshes[0].mesh.from\""},
      {"check point inside meshes", [](auto& v) { v["meshes"][0]["tag"] = "AiDecisionPoint"; }, "\"meshes[0].tag\""},
      {"bad marker value", [](auto& v) { v["checkPoints"][0]["marker"]["actorCanWaitHere"] = "yes"; },
       "\"checkPoints[0].marker\""},
      {"duplicate id", [](auto& v) { v["name"] = "Copy"; }, "\"stageId\""},
      // Values that load into something no racer can finish.
      {"track point beyond a float", [](auto& v) { v["track"]["points"][1] = {0, 0, 1e308}; }, "\"track.points\""},
      {"range beyond an int", [](auto& v) { v["movement"][0]["range"] = {0, 1e30}; }, "\"movement[0].range\""},
      {"speed factor 0", [](auto& v) { v["movement"][0]["speedFactor"] = 0; }, "\"movement[0].speedFactor\""},
      {"hammers swinging every 1e-30 s", [](auto& v) { v.at("obstacle").at("animation").at("speedFactor") = 1e30; },
       "\"obstacle.animation.speedFactor\""},
      {"marker value beyond a float", [](auto& v) { v.at("checkPoints").at(0).at("marker")["actorCanWaitHere"] = -1e300; },
       "\"checkPoints[0].marker\""},
  };
  // A folder of its own: other builds on the machine run this test at the same time.
  std::string pattern = (fs::temp_directory_path() / "stage_loader_test-XXXXXX").string();
  // mkdtemp overwrites the X's in place and returns a pointer to the same buffer, which is why it
  // gets a writable string and not a literal.
  fs::path dir = mkdtemp(pattern.data());
  for (const Case& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // folder is loaded. The a_ and b_ prefixes matter for the duplicate id: the test expects the
    // first name to keep the id and the second to be refused.
    std::ofstream(dir / "a_good.json") << good->dump();
    // Each case breaks a fresh copy, so the damage does not add up from one case to the next.
    engine::json::Value broken = *good;
    c.breakIt(broken);
    std::ofstream(dir / "b_broken.json") << broken.dump();
    LogCapture log;
    std::vector<StageTemplate> stages = StageTemplateLoader::LoadFolder(dir.string());
    ASSERT_EQ(stages.size(), 1u) << c.what;
    EXPECT_EQ(stages[0].file, (dir / "a_good.json").string());
    ASSERT_EQ(log.warnings.size(), 1u) << c.what;
    EXPECT_NE(log.warnings[0].find("b_broken.json"), std::string::npos) << log.warnings[0];
    EXPECT_NE(log.warnings[0].find(c.field), std::string::npos) << c.what << ": " << log.warnings[0];
  }
  // Texts that are not content at all: broken JSON, and children nested 10,000 deep (walking them
  // ran out of stack).
  std::string deep = "{\"stageId\": 7, \"meshes\": [";
  for (int i = 0; i < 10000; ++i) deep += "{\"name\": \"n\", \"children\": [";
  // Every opened object and array is closed again, and the line after the loop closes the outer
  // pair. The text is well-formed JSON, and only its depth is at fault.
  for (int i = 0; i < 10000; ++i) deep += "]}";
  deep += "]}";
  for (const std::string& text : {std::string("{ not json"), deep}) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "text.json") << text;
    LogCapture log;
    EXPECT_TRUE(StageTemplateLoader::LoadFolder(dir.string()).empty());
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_NE(log.warnings[0].find("text.json: line 1"), std::string::npos) << log.warnings[0];
  }
  fs::remove_all(dir);
}

// Without an authored start or finish every level would be built without an end; a plain
// stand-in takes the missing one's place, and a racer can still run a level to its end.
class StageLibraryTest : public testsupport::SceneTest {};

TEST_F(StageLibraryTest, AMissingStartOrFinishGetsAStandIn) {
  auto hammer = StageTemplateLoader::LoadFile(kContent + "/stages/02_hammer_lane.json");
  ASSERT_TRUE(hammer) << hammer.Error();
  LogCapture log;
  // The hammer stage is the only template given, so both ends of a level are absent.
  StageTemplateSet set = StageLibrary::Build(Scene(), {*hammer}, kContent);
  ASSERT_TRUE(set.startStage);
  ASSERT_TRUE(set.finishStage);
  // Id 1 lies outside the range of 2 to 33 that obstacle stages use.
  EXPECT_EQ(set.finishStage->stageId, 1);
  EXPECT_GT(set.finishStage->StageLength(), 0.0f);
  // The count is asserted first because the next line indexes the second warning, where the finish
  // stage's message is expected.
  ASSERT_EQ(log.warnings.size(), 2u);
  EXPECT_NE(log.warnings[1].find("no finish stage"), std::string::npos) << log.warnings[1];
}

}  // namespace
