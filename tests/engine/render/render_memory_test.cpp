// Memory over many frames with a real OpenGL ES context through SDL's offscreen driver. Without
// vertical sync a swap waits for nothing, and frames the renderer does not pace pile up in
// Mesa's queue.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "engine/app/engine.h"
#include "engine/render/platform.h"
#include "engine/render/render_settings.h"
#include "support/demo_scene.h"

namespace {

/// Resident memory of this process in MB (Linux).
double ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

TEST(OffscreenFrames, SixHundredFramesStayWithinAMemoryBound) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  engine::EngineConfig config;
  config.headless = true;  // fixed frame times; the window still draws
  auto engine = std::make_unique<engine::Engine>(config);
  std::string error;
  engine::WindowConfig wc;
  wc.title = "render memory test";
  wc.scale = 0.5f;  // 540 x 960: unpaced, 540 frames grew by about 360 MB at this size
  engine::PlatformSystems systems = engine::AddWindowedSystems(*engine, wc, &error);
  if (!systems.window) GTEST_SKIP() << "no GL context through the offscreen driver: " << error;
  testsupport::BuildDemoScene(engine->GetScene(), {});

  engine->RunFrames(60);  // every buffer and GPU copy made
  double settled = ResidentMegabytes();
  engine->RunFrames(540);
  double grown = ResidentMegabytes() - settled;
  EXPECT_LT(grown, 48.0) << "resident memory grew by " << grown << " MB over 540 frames from " << settled << " MB";
  engine.reset();
  engine::RenderSettings::Reset();
}

}  // namespace
