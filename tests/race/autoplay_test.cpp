// Whole seasons played by the `race` executable's autoplay, bonus levels included: the run ends,
// the trace shows the season rules holding race by race, and a second run with the same seed
// prints the same trace.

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
  for (const std::string& line : testsupport::JsonLines(output)) {
    nlohmann::json j = nlohmann::json::parse(line);
    if (j.value("event", "").rfind(prefix, 0) == 0) events.push_back(j);
  }
  return events;
}

// Wins that complete a season with the built-in season table "3,10000".
int SeasonLength(int season) { return season < 3 ? 1 : 2; }

std::string FiveSeasonArgs(int seed) {
  return "--headless --autoplay --seasons 5 --seed " + std::to_string(seed) +
         " --prefs :memory: --trace";
}

// Checks the season rules race by race over one run's trace; returns the number of lost races.
int ExpectSeasonRules(const std::string& output) {
  int season = 1, stage = 0, lastSeasonLevel = -1, losses = 0;
  std::vector<int> seasonLevels;
  for (const nlohmann::json& e : Events(output, "autoplay_")) {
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
  // Each season races the next level of the catalogue (the generated levels, ids 0, 1, 2, ...).
  EXPECT_EQ(seasonLevels.size(), 5u);
  for (size_t i = 1; i < seasonLevels.size(); ++i) EXPECT_EQ(seasonLevels[i], seasonLevels[i - 1] + 1);
  return losses;
}

// The rules hold on every seed; which seed first loses a race depends on the race's timing, so
// the seeds are tried in turn until one shows the lost-race branch too.
TEST(Autoplay, FiveSeasonsFollowTheSeasonRulesAndReplayWithTheSameSeed) {
  int losses = 0;
  for (int seed : {11, 3, 7, 19, 23}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    AppRun run = RunRace(FiveSeasonArgs(seed));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("race: autoplay finished: 5 seasons completed"), std::string::npos);
    losses += ExpectSeasonRules(run.output);
    if (seed == 11) {
      EXPECT_EQ(RunRace(FiveSeasonArgs(seed)).output, run.output) << "same seed, same trace";
    }
    if (losses > 0 || HasFailure()) break;
  }
  EXPECT_GT(losses, 0) << "none of the seeds lost a race";
}

// With the built-in tuning the bonus level is due when season 3 begins: the autoplay plays it
// through the screens, its sections thin the crowd, the survivors are paid and the seasons go on.
TEST(Autoplay, TheDueBonusLevelIsPlayedThroughAndPaysItsSurvivors) {
  AppRun run = RunRace("--headless --autoplay --seasons 3 --seed 11 --prefs :memory: --trace");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("race: autoplay finished: 3 seasons completed"), std::string::npos);
  std::vector<nlohmann::json> started = Events(run.output, "bonus_started");
  std::vector<nlohmann::json> sections = Events(run.output, "bonus_section");
  std::vector<nlohmann::json> results = Events(run.output, "bonus_result");
  std::vector<nlohmann::json> autoplay = Events(run.output, "autoplay_bonus");
  ASSERT_EQ(started.size(), 1u);
  ASSERT_EQ(results.size(), 1u);
  ASSERT_EQ(autoplay.size(), 1u);
  const int racers = started[0]["racers"];
  EXPECT_GE(racers, 10);
  ASSERT_EQ(sections.size(), 2u) << "two bonus stages, two sections";
  int survivors = racers;
  for (size_t i = 0; i < sections.size(); ++i) {
    SCOPED_TRACE(sections[i].dump());
    EXPECT_EQ(sections[i]["section"], static_cast<int>(i) + 1);
    EXPECT_LE(sections[i]["survivors"].get<int>(), survivors);
    survivors = sections[i]["survivors"];
    EXPECT_EQ(sections[i]["knockedOut"].get<int>(), racers - survivors);
  }
  const nlohmann::json& result = results[0];
  EXPECT_EQ(result["survivors"], survivors);
  EXPECT_EQ(result["gold"], survivors * 10);
  EXPECT_EQ(result["goldAfter"].get<int>() - result["goldBefore"].get<int>(), survivors * 10);
  EXPECT_EQ(autoplay[0]["survivors"], survivors);
  EXPECT_EQ(autoplay[0]["season"], 3);
  // Menu (bonus title), bonus loading, the HUD, the bonus result, the menu again.
  std::vector<std::string> screens;
  for (const nlohmann::json& e : Events(run.output, "screen_shown")) screens.push_back(e["panel"]);
  auto loading = std::find(screens.begin(), screens.end(), "BonusLoading");
  ASSERT_NE(loading, screens.end());
  ASSERT_GE(screens.end() - loading, 4);
  EXPECT_EQ(*(loading + 1), "GamePlay");
  EXPECT_EQ(*(loading + 2), "BonusCompleted");
  EXPECT_EQ(*(loading + 3), "MainPanel");
}

// A player who keeps losing one level would race it for ever: the run has an overall bound and
// ends with a report and a failing exit status.
TEST(Autoplay, ARunThatCannotCompleteItsSeasonsEndsAtItsRaceBound) {
  AppRun run = RunRace("--headless --autoplay --seasons 5 --max-races 2 --seed 11 --prefs :memory:");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("race: autoplay stopped: 2 races without completing 5 seasons (the bound is 2 races)"),
            std::string::npos)
      << run.output;
}

}  // namespace
