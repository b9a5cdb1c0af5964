// The game as the executable runs it, against the reference backend started here on a free port:
// an autoplay logs in, sends "PlayTime" and a "Level" for each completed season; with the backend
// down the same seed plays the same game.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/reference_backend.h"

#include "support/app_run.h"

#ifndef RACE_APP
#error RACE_APP must name the race executable
#endif

namespace {

using testsupport::AppRun;

AppRun RunRace(const std::string& args) {
  return testsupport::RunCommand(std::string(RACE_APP) + " " + args + " 2>&1");
}

class OnlineAutoplay : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("online_autoplay_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string WriteSettings(const std::string& address, const std::string& key) {
    std::string path = (dir_ / "online.json").string();
    std::ofstream(path) << nlohmann::json{{"address", address}, {"serverKey", key}, {"titleId", "RACE1"},
                                          {"requestTimeout", 2}}
                               .dump();
    return path;
  }
  // A run on a store of its own, with the game's log lines on.
  AppRun Play(const std::string& settings, const std::string& storeName) {
    std::string store = (dir_ / storeName).string();
    return RunRace("--headless --autoplay --seasons 3 --seed 7 --trace --tune BonusLevelOn=0 --prefs " + store +
                   " --online " + settings);
  }

  std::filesystem::path dir_;
};

TEST_F(OnlineAutoplay, EachCompletedSeasonReachesTheBackendAndOfflinePlaysTheSame) {
  testsupport::ReferenceBackend::Options options;
  options.serverKey = "autoplay-key";
  options.databasePath = (dir_ / "backend.sqlite").string();
  testsupport::ReferenceBackend backend(options);
  ASSERT_TRUE(backend.Start());
  std::string settings = WriteSettings(backend.Address(), options.serverKey);

  AppRun online = Play(settings, "online.sqlite");
  ASSERT_EQ(online.status, 0) << online.output;
  ASSERT_NE(online.output.find("race: autoplay finished: 3 seasons completed"), std::string::npos) << online.output;

  // One "Level" per completed season, carrying the season the player moves on to (the trace's
  // "season" of each completion).
  std::vector<int64_t> seasons;
  for (const std::string& line : testsupport::JsonLines(online.output)) {
    nlohmann::json e = nlohmann::json::parse(line);
    if (e["event"] == "autoplay_season") seasons.push_back(e["season"].get<int64_t>());
  }
  ASSERT_EQ(seasons.size(), 3u);
  std::vector<int64_t> levels;
  std::string device;
  for (const auto& w : backend.StatisticWrites()) {
    if (device.empty()) device = w.deviceId;
    EXPECT_EQ(w.deviceId, device) << "one installation, one player";
    if (w.name == "Level") levels.push_back(w.value);
  }
  EXPECT_EQ(levels, seasons);
  EXPECT_EQ(backend.Statistic(device, "PlayTime"), 0);
  EXPECT_EQ(backend.AccountCount(), 1);
  EXPECT_TRUE(backend.Refusals().empty());

  backend.Stop();
  int requests = backend.RequestCount();
  AppRun offline = Play(settings, "offline.sqlite");
  ASSERT_EQ(offline.status, 0) << offline.output;
  EXPECT_EQ(testsupport::JsonLines(offline.output), testsupport::JsonLines(online.output)) << "the backend changes nothing in the game";
  EXPECT_EQ(backend.RequestCount(), requests);
}

}  // namespace
