// Runs of the `race` executable recorded and played back: a long race with every ride and
// knock-downs replays to the same state hash on every frame; a replay that drifted says where;
// a recording that no longer fits (content, tuning, a spoiled file) is refused naming what differs;
// a practice run of one stage keeps nothing.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "support/app_run.h"

#ifndef RACE_APP
#error RACE_APP must name the race executable
#endif

namespace {

namespace fs = std::filesystem;
using testsupport::AppRun;

// Every ride and both kinds of obstacle in one level, so that one race passes them all.
const char* kLevel = "--tune LevelInfoNew=900.2.9.10.11.13.14.15.16.5.23 --tune LevelList=900";
const char* kRides[] = {"climbForward", "climbUp", "ladder", "ramp", "rope", "swing", "zipline"};

// The run's output (both streams) and its exit code.
AppRun Race(const std::string& args, const std::string& env = "") {
  AppRun run = testsupport::RunCommand(env + " " + std::string(RACE_APP) + " " + args + " 2>&1");
  if (run.status >= 0 && WIFEXITED(run.status)) run.status = WEXITSTATUS(run.status);
  return run;
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ReplayRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("replay_run_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    recording_ = (dir_ / "race.replay").string();
    record_ = Race(std::string("--headless --autoplay --seasons 1 --seed 7 --prefs :memory: --trace --check-every 1 "
                               "--tune BonusLevelOn=0 ") +
                   kLevel + " --record " + recording_);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  static fs::path dir_;
  static std::string recording_;
  static AppRun record_;
};
fs::path ReplayRun::dir_;
std::string ReplayRun::recording_;
AppRun ReplayRun::record_;

TEST_F(ReplayRun, ARaceWithEveryRideAndKnockDownsReplaysToTheSameStateOnEveryFrame) {
  ASSERT_EQ(record_.status, 0) << record_.output;
  std::set<std::string> rides;
  int knocks = 0;
  std::istringstream lines(record_.output);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] != '{') continue;
    nlohmann::json e = nlohmann::json::parse(line);
    if (e["event"] == "knocked_down") ++knocks;
    if (e["event"] == "ride_started" && e["player"] == true) rides.insert(e["move"].get<std::string>());
  }
  for (const char* ride : kRides) EXPECT_TRUE(rides.count(ride)) << "the player rode no " << ride;
  EXPECT_GT(knocks, 0) << "the recorded race should knock someone down";

  AppRun replay = Race("--headless --replay " + recording_);
  EXPECT_EQ(replay.status, 0) << replay.output;
  nlohmann::json file = nlohmann::json::parse(Slurp(recording_));
  std::string compared = std::to_string(file["frames"].get<uint64_t>()) + " state hashes compared";
  EXPECT_NE(replay.output.find("the outcome matches the recording"), std::string::npos) << replay.output;
  EXPECT_NE(replay.output.find(compared), std::string::npos) << "every frame is compared: " << replay.output;
}

TEST_F(ReplayRun, AReplayThatDriftsSaysWhereAndFails) {
  ASSERT_EQ(record_.status, 0) << record_.output;
  // The held finger lifts for good halfway through the race: the player stops, the race goes on.
  nlohmann::json file = nlohmann::json::parse(Slurp(recording_));
  nlohmann::json* longest = nullptr;
  for (nlohmann::json& op : file["touchOps"])
    if (!longest || op[1].get<uint64_t>() > (*longest)[1].get<uint64_t>()) longest = &op;
  ASSERT_TRUE(longest);
  uint64_t from = (*longest)[0], count = (*longest)[1];
  (*longest)[1] = count / 2;
  std::string spoiled = (dir_ / "drift.replay").string();
  std::ofstream(spoiled) << file.dump();

  AppRun replay = Race("--headless --replay " + spoiled);
  EXPECT_EQ(replay.status, 1) << replay.output;
  const std::string said = "the race state first differed from the recording at frame ";
  size_t at = replay.output.find(said);
  ASSERT_NE(at, std::string::npos) << replay.output;
  // Not before the finger lifted; soon after it (a ride may carry the racer on for a while).
  uint64_t frame = std::stoull(replay.output.substr(at + said.size()));
  EXPECT_GE(frame, from + count / 2);
  EXPECT_LT(frame, from + count);
  EXPECT_NE(replay.output.find("the outcome does NOT match the recording"), std::string::npos) << replay.output;
}

TEST_F(ReplayRun, ARecordingThatNoLongerFitsIsRefusedNamingWhatDiffers) {
  ASSERT_EQ(record_.status, 0) << record_.output;
  // Other content: one stage file changed.
  fs::path content = dir_ / "content";
  fs::copy(RACE_CONTENT, content, fs::copy_options::recursive);
  std::ofstream(content / "stages/14_ladder.json", std::ios::app) << "\n";
  AppRun otherContent = Race("--headless --replay " + recording_, "RACE_CONTENT_DIR=" + content.string());
  EXPECT_EQ(otherContent.status, 2) << otherContent.output;
  EXPECT_NE(otherContent.output.find("recorded with other content"), std::string::npos) << otherContent.output;
  EXPECT_NE(otherContent.output.find("changed: stages/14_ladder.json"), std::string::npos) << otherContent.output;

  // Other tuning than recorded.
  AppRun otherTuning = Race("--headless --replay " + recording_ + " --tune MaxAiPower=50");
  EXPECT_EQ(otherTuning.status, 4) << otherTuning.output;
  EXPECT_NE(otherTuning.output.find("MaxAiPower recorded \"90\", now \"50\""), std::string::npos) << otherTuning.output;

  // A spoiled file.
  nlohmann::json file = nlohmann::json::parse(Slurp(recording_));
  file["frameTimes"][0][0] = "many";
  std::string spoiled = (dir_ / "spoiled.replay").string();
  std::ofstream(spoiled) << file.dump();
  AppRun bad = Race("--headless --replay " + spoiled);
  EXPECT_EQ(bad.status, 2) << bad.output;
  EXPECT_NE(bad.output.find(spoiled + ": field frameTimes[0][0]: expected a whole number"), std::string::npos)
      << bad.output;
}

}  // namespace

namespace {

// A practice: the stage alone, each run timed, and the stored progress left as it was, even when
// that progress has a bonus level due (it must not take the stage's place).
TEST(PracticeRun, RunsTheStageAloneTimedAndKeepsNothingWithABonusLevelDue) {
  fs::path dir = fs::temp_directory_path() / ("practice_run_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string store = (dir / "store.db").string();
  AppRun seasons = Race("--headless --autoplay --seasons 2 --seed 3 --prefs " + store + " --tune BonusLevelOn=0");
  ASSERT_EQ(seasons.status, 0) << seasons.output;
  const std::string before = Slurp(store);

  AppRun practice = Race("--headless --practice 2 --runs 2 --seed 4 --trace --prefs " + store);
  EXPECT_EQ(practice.status, 0) << practice.output;
  EXPECT_NE(practice.output.find("race: practice run 1 of stage 2: "), std::string::npos) << practice.output;
  EXPECT_NE(practice.output.find("race: practice run 2 of stage 2: "), std::string::npos) << practice.output;
  EXPECT_NE(practice.output.find("race: practice finished: 2 runs of stage 2"), std::string::npos) << practice.output;
  EXPECT_EQ(practice.output.find("\"event\":\"bonus_started\""), std::string::npos) << "the due bonus level played";
  EXPECT_EQ(Slurp(store), before) << "a practice keeps nothing";

  AppRun finish = Race("--headless --practice 1 --prefs :memory:");
  EXPECT_EQ(finish.status, 1) << finish.output;
  EXPECT_NE(finish.output.find("no obstacle stage 1 (the obstacle stages are 2, "), std::string::npos) << finish.output;
  fs::remove_all(dir);
}

}  // namespace
