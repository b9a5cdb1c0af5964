// Runs the game's own scene (start-up, the built level, the racers, sky and water) with a real
// OpenGL ES context through SDL's offscreen driver, and checks the captured screen: not blank,
// the sky colours applied to the shared sky material at the top, the water colours below them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "core/game_scene.h"
#include "core/persisted_keys.h"
#include "engine/app/engine.h"
#include "engine/render/platform.h"
#include "engine/render/render_settings.h"
#include "engine/render/screen_capture.h"
#include "engine/store/key_value_store.h"
#include "race/race_environment.h"
#include "race/race_scene.h"
#include "support/colour_checks.h"

namespace {

using engine::Color;

using testsupport::Distance;
using testsupport::DistanceToBlend;

struct Rows {
  int count = 0;
  double rowSum = 0;
  int firstRow = -1;
  double MeanRow() const { return count ? rowSum / count : -1; }
};

// Pixels that changed between the two captures to a colour near the a-b blend: their number,
// mean row and topmost row (0 = top of the screen).
Rows Changed(const engine::Image& before, const engine::Image& after, Color a, Color b, float tolerance) {
  Rows r;
  for (int y = 0; y < after.Height(); y += 2)
    for (int x = 0; x < after.Width(); x += 2) {
      Color now = after.GetPixel(x, y);
      if (Distance(now, before.GetPixel(x, y)) < 0.1f || DistanceToBlend(now, a, b) > tolerance) continue;
      int rowFromTop = y;  // images are stored top row first
      ++r.count;
      r.rowSum += rowFromTop;
      if (r.firstRow < 0 || rowFromTop < r.firstRow) r.firstRow = rowFromTop;
    }
  return r;
}

engine::Image Capture(engine::Engine& engine) {
  engine::Image shot;
  engine::ScreenCapture::Request([&](const engine::Image& img) { shot = img; });
  engine.RunFrame();
  return shot;
}

}  // namespace

TEST(GameVisual, TheBuiltLevelShowsTheAppliedSkyAboveTheWater) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
  persisted::AcceptTerm.Write(1);  // as after the first launch: no terms overlay over the view
  engine::EngineConfig config;
  config.headless = true;  // fixed frame times; the window still draws
  engine::Engine engine(config);
  std::string error;
  engine::WindowConfig wc;
  wc.title = "game visual test";
  wc.scale = 0.5f;
  if (!engine::AddWindowedSystems(engine, wc, &error).window) GTEST_SKIP() << "no GL context: " << error;
  LoadGameScene(engine.GetScene(), {});
  engine.RunFrames(240);  // past the loading wait: the first level is built and in view
  ASSERT_TRUE(RaceEnvironment::Instance);
  engine::Image before = Capture(engine);
  ASSERT_GT(before.Width(), 0);

  // Vivid colours written as a theme writes them; the pixels they change are the sky and water.
  const Color skyTop = Color::FromBytes(255, 110, 40), skyMid = Color::FromBytes(255, 190, 120);
  const Color waterFar = Color::FromBytes(30, 200, 70), waterMain = Color::FromBytes(10, 110, 40);
  auto& sky = *RaceEnvironment::Instance->SkyMaterial();
  sky.SetColor("_SkyColor", skyTop);
  sky.SetColor("_CloudsShadowColor", skyTop);
  sky.SetColor("_EquatorColor", skyMid);
  sky.SetColor("_GroundColor", skyMid);
  sky.SetColor("_CloudsLightColor", skyMid);
  auto& water = *RaceEnvironment::Instance->WaterMaterial();
  water.SetColor("_Color", waterFar);
  water.SetColor("_DeepColor", waterMain);
  engine::Image after = Capture(engine);
  after.WritePng(RACE_TEST_OUTPUT_DIR "/game_visual.png");

  std::set<uint32_t> colours;
  for (int y = 0; y < after.Height(); y += 8)
    for (int x = 0; x < after.Width(); x += 8) {
      Color c = after.GetPixel(x, y);
      colours.insert(static_cast<uint32_t>(c.r * 31) << 10 | static_cast<uint32_t>(c.g * 31) << 5 |
                     static_cast<uint32_t>(c.b * 31));
    }
  EXPECT_GT(colours.size(), 40u) << "the picture is close to blank";

  // Fog pulls distant water towards the fog colour, so the water allows a wider margin.
  Rows skyRows = Changed(before, after, skyTop, skyMid, 0.12f);
  Rows waterRows = Changed(before, after, waterFar, waterMain, 0.25f);
  const int samples = after.Width() * after.Height() / 4;
  EXPECT_GT(skyRows.count, samples / 100) << "the applied sky colours do not show";
  EXPECT_GT(waterRows.count, samples / 100) << "the applied water colours do not show";
  EXPECT_LT(skyRows.firstRow, after.Height() / 20) << "the sky reaches the top of the screen";
  EXPECT_LT(skyRows.MeanRow(), waterRows.MeanRow()) << "the sky lies above the water";
  engine::RenderSettings::Reset();
}
