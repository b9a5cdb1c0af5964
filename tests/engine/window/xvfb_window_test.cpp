// The windowed path on a real X server: the test re-runs itself under xvfb-run, opens the game
// window there, clicks into it with xdotool and checks that the game sees the click as a touch
// at the right logical position. Skipped when xvfb-run or xdotool is missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/engine.h"
#include "engine/input/input.h"
#include "engine/render/platform.h"
#include "engine/window/screen.h"

#include "support/xvfb_rerun.h"

namespace {

constexpr const char* kTitle = "race xvfb touch test";

TEST(WindowUnderX, ClickArrivesAsATouch) {
  if (!testsupport::InsideXvfb()) {
    testsupport::XvfbRerun run = testsupport::RerunUnderXvfb("WindowUnderX.ClickArrivesAsATouch");
    if (!run.skipReason.empty()) GTEST_SKIP() << run.skipReason;
    ASSERT_EQ(run.status, 0) << "the run inside xvfb failed (its output is above)";
    return;
  }

  engine::Engine engine(engine::EngineConfig{});
  engine::WindowConfig config;
  config.title = kTitle;
  config.scale = 0.5f;  // 540 x 960 window for the 1080 x 1920 screen
  std::string error;
  engine::PlatformSystems systems = engine::AddWindowedSystems(engine, config, &error);
  ASSERT_NE(systems.window, nullptr) << error;
  EXPECT_EQ(systems.window->VideoDriver(), "x11");
  EXPECT_EQ(engine::Screen::Width(), 1080);
  EXPECT_EQ(engine::Screen::Height(), 1920);
  engine.RunFrames(5);

  // Window point (135, 240) is a quarter across and a quarter down.
  std::string click = std::string("xdotool search --sync --name '") + kTitle +
                      "' mousemove --window %1 135 240 sleep 0.2 click 1 >/dev/null 2>&1 &";
  ASSERT_EQ(std::system(click.c_str()), 0);

  std::vector<engine::TouchPhase> phases;
  engine::Vec2 began;
  for (int frame = 0; frame < 600 && (phases.empty() || phases.back() != engine::TouchPhase::Ended); ++frame) {
    engine.RunFrame();
    if (engine::Input::TouchCount() == 0) continue;
    engine::Touch t = engine::Input::GetTouch(0);
    if (t.phase == engine::TouchPhase::Began) began = t.position;
    if (phases.empty() || phases.back() != t.phase) phases.push_back(t.phase);
  }
  ASSERT_FALSE(phases.empty()) << "no touch arrived";
  EXPECT_EQ(phases.front(), engine::TouchPhase::Began);
  EXPECT_EQ(phases.back(), engine::TouchPhase::Ended);
  // Logical pixels, origin bottom-left: a quarter across, three quarters up.
  EXPECT_NEAR(began.x, 270, 3);
  EXPECT_NEAR(began.y, 1440, 3);
}

}  // namespace
