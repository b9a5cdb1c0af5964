// The phone's buzzes as the race executable's trace shows them: a held run over hammers, which
// knock the player down now and then, buzzes briefly for each knock-down and longer once, as the
// player crosses the finish.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/app_run.h"

#ifndef RACE_APP
#error RACE_APP must name the race executable
#endif

namespace {

// The knock-down's and the finish's buzzes (docs/audio.md).
constexpr int kKnockDownMs = 60, kFinishMs = 120;

TEST(VibrationTrace, AHeldRunBuzzesForEachKnockDownAndOnceAtTheFinish) {
  // Hammer Lane and Cannon Lane: the held finger runs into an obstacle a few times.
  testsupport::AppRun run = testsupport::RunCommand(
      std::string(RACE_APP) +
      " --headless --hold --trace --seed 1 --prefs :memory: --tune LevelInfo=201.2.5 --tune LevelList=201 2>/dev/null");
  ASSERT_EQ(run.status, 0) << run.output;
  int knockDowns = 0, knockDownBuzzes = 0, finishBuzzes = 0, otherBuzzes = 0;
  long finishFrame = -1, finishBuzzFrame = -1;
  for (const std::string& line : testsupport::JsonLines(run.output)) {
    nlohmann::json e = nlohmann::json::parse(line);
    std::string event = e["event"];
    if (event == "player_knocked_down") ++knockDowns;
    if (event == "racer_finished" && e["player"] == true) finishFrame = e["frame"];
    if (event != "vibrate") continue;
    int ms = e["ms"];
    if (ms == kKnockDownMs) ++knockDownBuzzes;
    else if (ms == kFinishMs) ++finishBuzzes, finishBuzzFrame = e["frame"];
    else ++otherBuzzes;
  }
  ASSERT_GT(knockDowns, 0) << "the held run was never knocked down; the test needs a level that does";
  EXPECT_EQ(knockDownBuzzes, knockDowns);
  EXPECT_EQ(finishBuzzes, 1);
  EXPECT_EQ(otherBuzzes, 0);
  ASSERT_GE(finishFrame, 0) << "the player never finished";
  EXPECT_EQ(finishBuzzFrame, finishFrame) << "the finish buzz comes with the crossing";
}

}  // namespace
