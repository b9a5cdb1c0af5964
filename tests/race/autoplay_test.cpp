// Whole seasons played by the `race` executable's autoplay: the run ends, the trace shows the
// season rules holding race by race, and a second run with the same seed prints the same trace.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/app_run.h"

#ifndef RACE_APP
#error RACE_APP must name the race executable
#endif

namespace {

using testsupport::AppRun;

AppRun RunRace(const std::string& args) {
  return testsupport::RunCommand(std::string(RACE_APP) + " " + args + " 2>/dev/null");
}

std::vector<nlohmann::json> Events(const std::string& output, const std::string& prefix) {
  std::vector<nlohmann::json> events;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    std::string line = output.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? output.size() : end + 1;
    if (line.empty() || line[0] != '{') continue;
    nlohmann::json j = nlohmann::json::parse(line);
    if (j.value("event", "").rfind(prefix, 0) == 0) events.push_back(j);
  }
  return events;
}

// Wins that complete a season with the built-in season table "3,10000".
int SeasonLength(int season) { return season < 3 ? 1 : 2; }

// A seed whose five seasons hold lost races (the levels and the obstacles decide which seeds do).
const char* kArgs = "--headless --autoplay --seasons 5 --seed 3 --prefs :memory: --trace --tune BonusLevelOn=0";

TEST(Autoplay, FiveSeasonsFollowTheSeasonRulesAndReplayWithTheSameSeed) {
  AppRun first = RunRace(kArgs);
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_NE(first.output.find("race: autoplay finished: 5 seasons completed"), std::string::npos);

  int season = 1, stage = 0, lastSeasonLevel = -1, losses = 0;
  std::vector<int> seasonLevels;
  for (const nlohmann::json& e : Events(first.output, "autoplay_")) {
    if (e["event"] == "autoplay_season") {
      EXPECT_EQ(e["season"], season);
      std::vector<int> completed = e["completedLevels"];
      EXPECT_NE(std::find(completed.begin(), completed.end(), lastSeasonLevel), completed.end())
          << "a completed season marks its level completed";
      continue;
    }
    if (e["event"] != "autoplay_race") continue;
    int racers = static_cast<int>(e["racers"].size());
    int rank = e["rank"];
    int level = e["levelId"];
    SCOPED_TRACE(e.dump());
    EXPECT_EQ(racers, 1 + SeasonLength(season) - stage) << "one opponent fewer per won stage";
    if (stage == 0 && (seasonLevels.empty() || level != seasonLevels.back())) seasonLevels.push_back(level);
    if (rank == racers) {  // last: lost, nothing moves on
      ++losses;
      EXPECT_EQ(e["season"], season);
      EXPECT_EQ(e["stage"], stage);
      EXPECT_EQ(e["choice"], "TryAgain");
    } else if (stage + 1 < SeasonLength(season)) {
      EXPECT_EQ(e["season"], season);
      EXPECT_EQ(e["stage"], ++stage);
      EXPECT_EQ(e["choice"], "NextLevel");
    } else {
      EXPECT_EQ(e["season"], ++season);
      EXPECT_EQ(e["stage"], 0);
      EXPECT_EQ(e["choice"], "CompleteSeason");
      stage = 0;
      lastSeasonLevel = level;
    }
    // Every finisher in the order, and the AI power moved by the result.
    EXPECT_EQ(static_cast<int>(e["finishOrder"].size()), racers);
    int delta = e["aiPowerAfter"].get<int>() - e["aiPowerBefore"].get<int>();
    EXPECT_TRUE(rank == 1 ? delta >= 0 : delta <= 0);
  }
  EXPECT_EQ(season, 6);
  EXPECT_GT(losses, 0) << "the seed should show at least one lost race";
  // Each season races the next level of the catalogue (the generated levels, ids 0, 1, 2, ...).
  ASSERT_EQ(seasonLevels.size(), 5u);
  for (size_t i = 1; i < seasonLevels.size(); ++i) EXPECT_EQ(seasonLevels[i], seasonLevels[i - 1] + 1);

  AppRun second = RunRace(kArgs);
  EXPECT_EQ(second.output, first.output);
}

TEST(Autoplay, ADueBonusLevelStopsTheRunWithAClearMessage) {
  AppRun run = RunRace("--headless --autoplay --seasons 3 --seed 11 --prefs :memory:");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("--tune BonusLevelOn=0"), std::string::npos) << run.output;
}

// A player who keeps losing one level would race it for ever: the run has an overall bound and
// ends with a report and a failing exit status.
TEST(Autoplay, ARunThatCannotCompleteItsSeasonsEndsAtItsRaceBound) {
  AppRun run = RunRace("--headless --autoplay --seasons 5 --max-races 2 --seed 11 --prefs :memory: --tune BonusLevelOn=0");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("race: autoplay stopped: 2 races without completing 5 seasons (the bound is 2 races)"),
            std::string::npos)
      << run.output;
}

// A sample of the level sweep (tools/level_sweep.py races every level): the tuned levels that use
// the stages 25, 26 and 29 to 33, each a season of one won race. Every race ends, and each level
// was raced with the field the season asks for.
TEST(Autoplay, TunedLevelsOfEveryLateStageEachEndTheirRaces) {
  const std::vector<int> levels = {104, 112, 113, 114, 115};  // 19.26, 25.25, 29.29, 30.31, 32.33
  std::string list;
  for (int id : levels) list += (list.empty() ? "" : ",") + std::to_string(id);
  AppRun run = RunRace("--headless --autoplay --seasons 5 --max-races 40 --seed 5 --prefs :memory: --trace "
                       "--tune BonusLevelOn=0 --tune LevelWinPoints=100000 --tune LevelList=" + list);
  ASSERT_EQ(run.status, 0) << run.output;
  std::vector<int> won;
  for (const nlohmann::json& e : Events(run.output, "autoplay_race")) {
    EXPECT_EQ(e["racers"].size(), 2u) << e.dump();
    if (e["state"] != 0) won.push_back(e["levelId"]);
  }
  EXPECT_EQ(won, levels) << "each level in its turn, none skipped";
}

}  // namespace
