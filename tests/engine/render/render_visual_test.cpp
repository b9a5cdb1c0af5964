// Renders the demo scene with a real OpenGL ES context and checks the captured screen by sampling
// pixels: the applied sky colours at the top, the water colours at the bottom, lit geometry in
// between. The capture is also written as a PNG beside the test binary for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "engine/app/engine.h"
#include "support/demo_scene.h"
#include "engine/render/platform.h"
#include "engine/render/render_settings.h"
#include "engine/render/screen_capture.h"
#include "engine/window/screen.h"
#include "support/colour_checks.h"

namespace {

using engine::Color;

using testsupport::DistanceToBlend;

/// Share of pixels in rows [y0, y1) whose colour lies within `tolerance` of the a-b blend.
float ShareNear(const engine::Image& img, int y0, int y1, Color a, Color b, float tolerance) {
  int near = 0, total = 0;
  for (int y = y0; y < y1; y += 4)
    for (int x = 0; x < img.Width(); x += 4, ++total)
      if (DistanceToBlend(img.GetPixel(x, y), a, b) < tolerance) ++near;
  return total ? static_cast<float>(near) / static_cast<float>(total) : 0.0f;
}

class RenderVisualTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::EngineConfig config;
    config.headless = true;  // fixed frame times; the window still draws
    engine_ = std::make_unique<engine::Engine>(config);
    std::string error;
    engine::WindowConfig wc;
    wc.title = "render visual test";
    wc.scale = 0.5f;  // 540 x 960: the same picture, a quarter of the pixels to read back
    systems_ = engine::AddWindowedSystems(*engine_, wc, &error);
    if (!systems_.window) GTEST_SKIP() << "no GL context through the offscreen driver: " << error;
    demo_ = testsupport::BuildDemoScene(engine_->GetScene(), {});
  }
  void TearDown() override {
    engine_.reset();
    engine::RenderSettings::Reset();
  }

  engine::Image Capture(int frames) {
    engine_->RunFrames(frames - 1);
    engine::Image out;
    engine::ScreenCapture::Request([&](const engine::Image& img) { out = img; });
    engine_->RunFrame();
    return out;
  }

  std::unique_ptr<engine::Engine> engine_;
  engine::PlatformSystems systems_;
  testsupport::DemoScene demo_;
};

TEST_F(RenderVisualTest, DemoSceneShowsSkyAtTheTopWaterAtTheBottomAndShapesBetween) {
  // Colours as a theme would apply them, through the named properties.
  const Color sky = Color::FromBytes(60, 140, 240), equator = Color::FromBytes(190, 225, 255);
  const Color far = Color::FromBytes(80, 220, 230), deep = Color::FromBytes(10, 110, 190);
  demo_.sky->SetColor("_SkyColor", sky);
  demo_.sky->SetColor("_EquatorColor", equator);
  demo_.sky->SetColor("_CloudsShadowColor", sky);
  demo_.water->SetColor("_Color", far);
  demo_.water->SetColor("_DeepColor", deep);

  engine::Image img = Capture(3);
  ASSERT_FALSE(img.Empty());
  EXPECT_EQ(img.Width(), 540);
  EXPECT_EQ(img.Height(), 960);
  img.WritePng(std::string(RACE_TEST_OUTPUT_DIR) + "/demo_scene.png");

  std::set<uint32_t> colours;
  for (int y = 0; y < img.Height(); y += 8)
    for (int x = 0; x < img.Width(); x += 8) {
      Color c = img.GetPixel(x, y);
      colours.insert(static_cast<uint32_t>(c.r * 31) << 10 | static_cast<uint32_t>(c.g * 31) << 5 | static_cast<uint32_t>(c.b * 31));
    }
  EXPECT_GT(colours.size(), 50u) << "the picture is nearly flat";

  const int h = img.Height();
  // Top tenth: the sky gradient (clouds, white over the sky colour, cover part of it).
  EXPECT_GT(ShareNear(img, 0, h / 10, sky, equator, 0.06f), 0.5f);
  // Bottom twentieth below the start of the track: water between its deep and far colours.
  EXPECT_GT(ShareNear(img, h - h / 20, h, deep, far, 0.08f), 0.6f);
  // The striped track in the middle is neither sky nor water.
  Color mid = img.GetPixel(img.Width() / 2, h * 3 / 5);
  EXPECT_GT(DistanceToBlend(mid, sky, equator), 0.1f);
  EXPECT_GT(DistanceToBlend(mid, deep, far), 0.1f);
}

TEST_F(RenderVisualTest, ChangedSkyColourShowsOnTheNextFrame) {
  const Color pink = Color::FromBytes(250, 120, 200), equator = Color::FromBytes(255, 220, 240);
  demo_.sky->SetColor("_SkyColor", pink);
  demo_.sky->SetColor("_EquatorColor", equator);
  demo_.sky->SetColor("_CloudsShadowColor", pink);
  engine::Image img = Capture(2);
  ASSERT_FALSE(img.Empty());
  EXPECT_GT(ShareNear(img, 0, img.Height() / 10, pink, equator, 0.06f), 0.5f);
  EXPECT_FALSE(systems_.renderer->Stats().drawCalls == 0);
}

TEST_F(RenderVisualTest, BatchesShareOneDrawAcrossRenderersOfAMeshAndMaterial) {
  engine_->RunFrames(2);
  const engine::RenderStats& s = systems_.renderer->Stats();
  EXPECT_GT(s.visibleObjects, 40);
  // Tiles, posts and obstacles share a few meshes and materials: far fewer draws than objects.
  EXPECT_LT(s.drawCalls, s.visibleObjects / 3);
  EXPECT_GT(s.transparentDraws, 0);
}

}  // namespace
