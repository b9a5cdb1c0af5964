// The game's start-up reads the online settings beside the store: a sound file logs the game in,
// a broken one is named in a warning and the game plays offline.

#include <filesystem>
#include <fstream>

#include "core/game_scene.h"
#include "online/backend_manager.h"
#include "online_test.h"

namespace {

using engine::LogLevel;
using onlinetest::LogCapture;

// Builds the whole game scene with a store on disk and an online.json beside it, then looks at
// whether the game has logged in. SetUp starts the reference backend and installs the store; a
// test then writes the settings, calls BuildGameScene and lets Settle run frames until the answers
// are in. The settings must be written before the scene is built, because start-up reads them.
class OnlineStartUp : public onlinetest::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() /
           ("online_start_up_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    engine::Prefs::Install(engine::KeyValueStore::Open((dir_ / "prefs.sqlite").string()));
  }
  void TearDown() override {
    OnlineTest::TearDown();
    // A store in memory takes the place of the one on disk before the directory holding its file
    // is removed.
    engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
    std::filesystem::remove_all(dir_);
  }
  std::string WriteSettings(const std::string& text) {
    std::string path = (dir_ / "online.json").string();
    std::ofstream(path) << text;
    return path;
  }

  std::filesystem::path dir_;
};

TEST_F(OnlineStartUp, SettingsBesideTheStoreLogTheGameIn) {
  WriteSettings(R"({"address": ")" + backend_.Address() + R"(", "serverKey": ")" + kServerKey +
                R"(", "titleId": "RACE1"})");
  BuildGameScene(Scene(), {});
  Settle();
  ASSERT_TRUE(BackendManager::instance);
  EXPECT_TRUE(BackendManager::instance->IsLoggedIn());
  EXPECT_EQ(backend_.AccountCount(), 1);
}

TEST_F(OnlineStartUp, ABrokenFileIsNamedAndTheGamePlaysOffline) {
  std::string path = WriteSettings(R"({"address": "http://backend.example.org", "serverKey": "k", "titleId": "RACE1"})");
  // The capture has to be in place before the scene is built, or the start-up warning would be
  // missed.
  LogCapture log;
  BuildGameScene(Scene(), {});
  Settle();
  EXPECT_EQ(log.Count("Online settings " + path + ": field \"address\"", LogLevel::Warning), 1) << log.All();
  EXPECT_EQ(log.Count("the game plays offline", LogLevel::Warning), 1);
  ASSERT_TRUE(BackendManager::instance);
  EXPECT_FALSE(BackendManager::instance->IsLoggedIn());
  // No request at all shows that the address was refused before anything was sent.
  EXPECT_EQ(backend_.RequestCount(), 0);
}

}  // namespace
