// The online settings file: a sound file gives settings, an absent one plays offline, and a
// broken one is refused with the file and each bad field named, never the server key's value.

#include "online/online_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Writes small JSON files into a scratch directory and checks what LoadOnlineSettings makes of
// them: a full set of values, an unconfigured result or an error text. Write puts its text into
// one online.json and returns the path, which the test hands to the loader. The last test needs no
// file: it fills an OnlineSettings by hand and gives it to ValidateOnlineSettings, where an empty
// string means accepted.
class OnlineSettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time out of each other's directory.
    dir_ = std::filesystem::temp_directory_path() / ("online_settings_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& text) {
    std::string path = (dir_ / "online.json").string();
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // path is returned. Opening truncates, so a second call replaces the first text.
    std::ofstream(path) << text;
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(OnlineSettingsFile, ASoundFileGivesEveryValue) {
  auto loaded = LoadOnlineSettings(Write(R"({"address": "https://backend.example.org:7350/", "serverKey": "k3y",
      "titleId": "RACE1", "leaderboardId": "seasons", "connectTimeout": 2, "requestTimeout": 4.5})"));
  ASSERT_TRUE(loaded) << loaded.Error();
  EXPECT_EQ(loaded->address, "https://backend.example.org:7350") << "the trailing slash goes";
  EXPECT_EQ(loaded->serverKey, "k3y");
  EXPECT_EQ(loaded->titleId, "RACE1");
  EXPECT_EQ(loaded->leaderboardId, "seasons");
  EXPECT_FLOAT_EQ(loaded->connectTimeout, 2.0f);
  EXPECT_FLOAT_EQ(loaded->requestTimeout, 4.5f);
  EXPECT_TRUE(loaded->Configured());
}

TEST_F(OnlineSettingsFile, NoFileMeansOffline) {
  auto loaded = LoadOnlineSettings((dir_ / "absent.json").string());
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded->Configured());
  EXPECT_FALSE(LoadOnlineSettings("")->Configured());
  // A store in memory has no directory to look in, so its path is empty, which the line above
  // shows loading as offline.
  EXPECT_EQ(DefaultOnlineSettingsPath(":memory:"), "");
  EXPECT_EQ(DefaultOnlineSettingsPath("/data/race/prefs.sqlite"), "/data/race/online.json");
}

TEST_F(OnlineSettingsFile, BrokenFilesNameTheFileAndTheField) {
  const std::string good = R"("serverKey": "top-secret-key", "titleId": "RACE1")";
  struct Case {
    std::string text;
    std::string field;
  };
  // Each case spoils one field and keeps the others sound, so the error has just one field to
  // name.
  const Case cases[] = {
      {R"({)" + good + R"(})", "address"},
      {R"({"address": "http://backend.example.org", )" + good + "}", "address"},  // key in the clear
      {R"({"address": "ftp://backend.example.org", )" + good + "}", "address"},
      {R"({"address": "https://", )" + good + "}", "address"},
      {R"({"address": "https://a.org", "serverKey": "", "titleId": "RACE1"})", "serverKey"},
      {R"({"address": "https://a.org", "serverKey": "top-secret:key", "titleId": "RACE1"})", "serverKey"},
      {R"({"address": "https://a.org", "serverKey": "top-secret-key", "titleId": "RACE"})", "titleId"},
      {R"({"address": "https://a.org", "serverKey": "top-secret-key", "titleId": "RA-E1"})", "titleId"},
      {R"({"address": "https://a.org", )" + good + R"(, "requestTimeout": 0})", "requestTimeout"},
      {R"({"address": "https://a.org", )" + good + R"(, "connectTimeout": "5"})", "connectTimeout"},
      {R"({"address": 7, )" + good + "}", "address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string path = Write(c.text);
    auto loaded = LoadOnlineSettings(path);
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.Error().find(path), std::string::npos) << loaded.Error();
    EXPECT_NE(loaded.Error().find("\"" + c.field + "\""), std::string::npos) << loaded.Error();
    // Each key in the table that isn't empty starts with this text, so one search finds a leak of
    // either spelling.
    EXPECT_EQ(loaded.Error().find("top-secret"), std::string::npos) << "the key never shows: " << loaded.Error();
  }
  auto notJson = LoadOnlineSettings(Write("{\"address\": "));
  ASSERT_FALSE(notJson);
  EXPECT_NE(notJson.Error().find("online.json"), std::string::npos);
}

TEST(OnlineSettingsRules, PlainHttpIsForThisMachineOnly) {
  OnlineSettings s;
  s.serverKey = "key";
  s.titleId = "RACE1";
  for (const char* address : {"http://127.0.0.1:7350", "http://localhost:7350", "http://[::1]:7350", "https://a.org"}) {
    s.address = address;
    EXPECT_EQ(ValidateOnlineSettings(s), "") << address;
  }
  // The last address begins like the loopback address but names another host, so comparing only
  // the start of the text would wrongly accept it.
  for (const char* address : {"http://10.0.0.2:7350", "http://backend.example.org", "http://127.0.0.1.evil.org"}) {
    s.address = address;
    EXPECT_NE(ValidateOnlineSettings(s), "") << address;
  }
}

}  // namespace
