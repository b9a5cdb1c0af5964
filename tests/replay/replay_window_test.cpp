// A race played in the real window, under Xvfb, by mouse presses that xdotool makes (the test
// re-runs itself under xvfb-run; skipped when xvfb-run or xdotool is missing): the recording it
// leaves replays headless to the same outcome and the same state hashes.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/app_run.h"
#include "support/xvfb_rerun.h"

#ifndef RACE_APP
#error RACE_APP must name the race executable
#endif

namespace {

namespace fs = std::filesystem;
using testsupport::AppRun;

AppRun Race(const std::string& args) {
  AppRun run = testsupport::RunCommand(std::string(RACE_APP) + " " + args + " 2>&1");
  if (run.status >= 0 && WIFEXITED(run.status)) run.status = WEXITSTATUS(run.status);
  return run;
}

// Runs xdotool on the game's window in the background (the game keeps running meanwhile).
void OnWindow(const std::string& commands) {
  std::string cmd = "(xdotool search --sync --name '^Race$' windowfocus --sync %1 " + commands + ") >/dev/null 2>&1 &";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
}

TEST(WindowReplay, ARaceRunByMousePressesInTheWindowReplaysHeadlessToTheSameOutcome) {
  if (!testsupport::InsideXvfb()) {
    // A small screen: the window shrinks to fit it, and draws fast enough in software.
    testsupport::XvfbRerun run = testsupport::RerunUnderXvfb("WindowReplay.*", "540x960x24");
    if (!run.skipReason.empty()) GTEST_SKIP() << run.skipReason;
    ASSERT_EQ(run.status, 0) << "the run inside xvfb failed (its output is above)";
    return;
  }
  const fs::path dir = fs::temp_directory_path() / ("replay_window_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string store = (dir / "store.db").string(), recording = (dir / "window.replay").string();
  const std::string stop = (dir / "stop").string();
  // A first launch that accepts the terms and plays a season, so that the window opens on the menu.
  AppRun first = Race("--headless --autoplay --seasons 1 --seed 3 --prefs " + store + " --tune BonusLevelOn=0");
  ASSERT_EQ(first.status, 0) << first.output;

  // The window: a click on the menu starts the race; then the left button is held, let go and
  // pressed again every 2 s (a press that began on the search or countdown screen belongs to
  // the interface, a later one runs the player) until the player has finished. Won or lost, the
  // race has a result to compare; the game is
  // closed (SIGTERM, which the window turns into a quit) once the result is recorded.
  // Mesa's GL driver leaks at exit: the window runs without the leak checker, as the tests that
  // open a GL context do (a sanitizer build; other builds ignore the setting).
  std::string command = "sh -c 'echo pid $$; ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 exec timeout 240 " +
                        std::string(RACE_APP) + " --seed 5 --prefs " + store +
                        " --trace --tune BonusLevelOn=0 --record " + recording + "' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> game(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(game);
  std::string output, pid;
  int width = 0, height = 0;
  bool result = false;
  char buffer[8192];
  while (std::fgets(buffer, sizeof buffer, game.get())) {
    std::string line(buffer);
    output += line;
    if (line.rfind("pid ", 0) == 0) pid = line.substr(4, line.find_first_not_of("0123456789", 4) - 4);
    if (size_t at = line.find("Window "); at != std::string::npos && !width)
      std::sscanf(line.c_str() + at, "Window %dx%d", &width, &height);
    if (line.empty() || line[0] != '{') continue;
    nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
    if (e.is_discarded()) continue;
    if (e["event"] == "game_initialized") {
      ASSERT_GT(width, 0) << "the window's size was not reported:\n" << output;
      // The menu's tap area, (540, 1000) of the 1080 x 1920 screen.
      OnWindow("mousemove --window %1 " + std::to_string(width / 2) + " " + std::to_string(height * 920 / 1920) +
               " sleep 0.3 click 1");
      std::string presses = "(sleep 1; while [ ! -e '" + stop +
                            "' ]; do xdotool mousedown 1; sleep 2; xdotool mouseup 1; sleep 0.1; done) >/dev/null 2>&1 &";
      ASSERT_EQ(std::system(presses.c_str()), 0);
    }
    if (e["event"] == "racer_finished" && e["player"] == true) std::ofstream(stop).close();
    if (e["event"] == "race_result" && !result) {
      result = true;
      EXPECT_EQ(std::system(("sleep 0.5; kill -TERM " + pid).c_str()), 0);
    }
  }
  std::ofstream(stop).close();
  int status = pclose(game.release());
  ASSERT_TRUE(result) << "no race result in the window:\n" << output;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  ASSERT_NE(output.find("races to " + recording), std::string::npos) << output;

  std::ifstream in(recording);
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json file = nlohmann::json::parse(text.str());
  int presses = 0;
  for (const nlohmann::json& event : file["input"])
    if (event[2] == "down" && event[3] == "mouse") ++presses;
  EXPECT_GE(presses, 2) << "the click on the menu and the presses that ran the race";
  EXPECT_GT(file["frameTimes"].size(), 1u) << "a window's frames have lengths of their own";
  ASSERT_EQ(file["outcomes"].size(), 1u);

  AppRun replay = Race("--headless --replay " + recording);
  EXPECT_EQ(replay.status, 0) << replay.output;
  EXPECT_NE(replay.output.find("race 1 matches"), std::string::npos) << replay.output;
  EXPECT_NE(replay.output.find("the outcome matches the recording"), std::string::npos) << replay.output;
  std::printf("%s", replay.output.substr(replay.output.find("replay ")).c_str());
  fs::remove_all(dir);
}

}  // namespace
