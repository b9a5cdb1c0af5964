// The real start-up of a game scene: the loading wait, the level asset, the remote source beside
// the store, and the trace lines a headless run prints.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/game_scene.h"
#include "core_test.h"

namespace {

using coretest::CoreTest;

class StartUpTest : public CoreTest {
 protected:
  void Build(GameStartOptions options = {}) {
    // The line arrives as a view, which may not outlive the call, so emplace_back makes a string
    // of its own.
    options.trace = [this](std::string_view line) { lines.emplace_back(line); };
    BuildGameScene(Scene(), options);
  }
  /// The trace lines of `event`, in order.
  std::vector<std::string> Lines(const std::string& event) const {
    std::vector<std::string> found;
    for (const std::string& l : lines)
      if (l.find("\"event\":\"" + event + "\"") != std::string::npos) found.push_back(l);
    return found;
  }
  std::filesystem::path TempDir() {
    // The process id and the test name keep parallel runs apart, and whatever an earlier run with
    // the same id left behind is removed first.
    auto dir = std::filesystem::temp_directory_path() /
               ("core_start_up_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
  }
  // The temporary stream is destroyed at the end of the statement, so the text is flushed and the
  // file closed before the game opens it.
  static void Write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

  std::vector<std::string> lines;
};

TEST_F(StartUpTest, InitializesAfterThreeSecondsOfLoading) {
  Build();
  // 2.9 and 3.1 seconds lie on either side of the three-second wait. Before it ends the manager
  // exists but its catalogue is empty, so code running during loading cannot count on levels.
  StepSeconds(2.9f);
  EXPECT_TRUE(Lines("game_initialized").empty());
  ASSERT_TRUE(GameManager::Instance);
  EXPECT_TRUE(GameManager::Instance->allLevels.empty());

  StepSeconds(0.2f);
  std::vector<std::string> init = Lines("game_initialized");
  ASSERT_EQ(init.size(), 1u);
  EXPECT_NE(init[0].find("\"levels\":100,\"levelId\":0,\"season\":1,\"stage\":0,\"gold\":50,\"aiPower\":10"),
            std::string::npos)
      << init[0];
  // Only the beginning of the number is compared, so a few hundredths more from the frame length
  // still match.
  EXPECT_NE(init[0].find("\"time\":3.0"), std::string::npos) << init[0];
  EXPECT_EQ(Lines("gold").size(), 1u);
  ASSERT_EQ(Lines("level_asset").size(), 1u);
  EXPECT_NE(Lines("level_asset")[0].find("\"loaded\":true,\"with2Stages\":100"), std::string::npos);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  StepSeconds(0.3f);
  EXPECT_EQ(Scene().Find("LoadingPanel"), nullptr);  // the overlay has faded out and is gone

  StepSeconds(1.0f);
  EXPECT_EQ(Lines("game_initialized").size(), 1u);  // once per run
}

TEST_F(StartUpTest, ABrokenLevelAssetLeavesTheCatalogueEmpty) {
  auto dir = TempDir();
  struct Case {
    std::string file;
    const char* text;  // null: the file is absent
    const char* mentions;
  };
  const Case cases[] = {
      {"absent.json", nullptr, "absent.json"},
      {"truncated.json", "{\"generatedLevelsWith2Stages\": [", "truncated.json: line"},
      {"bad_field.json",
       R"({"generatedLevelsWith2Stages": [{"levelId": 0, "obstacleIds": [1, "two"]}],
           "generatedLevelsWith3Stages": [], "generatedLevelsWith2and3Stages": []})",
       "generatedLevelsWith2Stages[0].obstacleIds"},
      {"no_lists.json", "{}", "generatedLevelsWith3Stages"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Scene().Clear();
    warnings.clear();
    auto path = dir / c.file;
    if (c.text) Write(path, c.text);
    GameStartOptions options;
    options.levelDataPath = path.string();
    Build(options);
    StepSeconds(3.1f);

    ASSERT_TRUE(GameManager::Instance);
    EXPECT_TRUE(GameManager::Instance->allLevels.empty());
    // At least two are needed: the load failure comes first and names the path and the fault, and
    // the empty catalogue is reported last.
    ASSERT_GE(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].rfind("Level data " + path.string(), 0), 0u) << warnings[0];
    EXPECT_NE(warnings[0].find(c.mentions), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("the level catalogue starts without generated levels"), std::string::npos);
    EXPECT_EQ(warnings.back(), "There is no levels");
    // The trace lines are not cleared between cases, so back() picks the event of the current one.
    EXPECT_NE(Lines("game_initialized").back().find("\"levels\":0,\"levelId\":null"), std::string::npos);
  }
  std::filesystem::remove_all(dir);
}

TEST_F(StartUpTest, RemoteConfigBesideTheStoreIsDeliveredBeforeStartUp) {
  auto dir = TempDir();
  // The store has to be installed before Build, because the remote configuration is looked for in
  // the store's directory. The tune of 35 wins over the 30 in the file and becomes the AI power at
  // start-up.
  engine::Prefs::Install(engine::KeyValueStore::Open((dir / "prefs.sqlite").string()));
  Write(dir / "remote_config.json", R"({"LevelList": "101", "StageCountInLevel": 3, "AiStartValue": 30})");
  GameStartOptions options;
  options.tunes = {"AiStartValue=35"};
  Build(options);
  StepSeconds(3.1f);

  GameManager& game = *GameManager::Instance;
  ASSERT_EQ(game.allLevels.size(), 101u);
  EXPECT_EQ(game.allLevels[0]->levelId, 101);
  EXPECT_EQ(game.allLevels[1]->obstacleIds.size(), 3u);  // the three-stage list
  EXPECT_EQ(GamePlayManager::AiPower(), 35);
  EXPECT_NE(Lines("game_initialized")[0].find("\"valueTaken\":true"), std::string::npos);
  // The installed store is global, so an in-memory one takes its place before the directory with
  // the database file is deleted.
  engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
  std::filesystem::remove_all(dir);
}

}  // namespace
