// Renders the demo scene with a real OpenGL ES context and checks the captured screen by sampling
// pixels: the applied sky colours at the top, the water colours at the bottom, lit geometry in
// between. The capture is also written as a PNG beside the test binary for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/app/engine.h"
#include "support/demo_scene.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/platform.h"
#include "engine/render/primitives.h"
#include "engine/render/texture.h"
#include "engine/scene/game_object.h"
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

// Materials without textures draw through a shader variant that samples nothing; a textured
// material, lit or unlit, must still show its texture, and a plain one its colour alone.
TEST_F(RenderVisualTest, TexturedMaterialsShowTheirTextureAndPlainOnesTheirColour) {
  // Two red texels, then two blue, without filtering: the left part of a quad is red, the right blue.
  std::vector<uint8_t> pixels(4 * 4, 255);  // RGBA
  for (size_t x = 0; x < 4; ++x) {
    pixels[x * 4 + 0] = x < 2 ? 255 : 0;
    pixels[x * 4 + 1] = 0;
    pixels[x * 4 + 2] = x < 2 ? 0 : 255;
  }
  auto stripes = std::make_shared<engine::Texture>("red and blue", 4, 1, std::move(pixels));
  stripes->SetLinear(false);
  auto unlit = engine::Material::Create(engine::ShaderKind::Unlit, Color::White(), "unlit textured");
  unlit->SetMainTexture(stripes);
  auto lit = engine::Material::Create(engine::ShaderKind::Lit, Color::White(), "lit textured");
  lit->SetMainTexture(stripes);
  auto green = engine::Material::Create(engine::ShaderKind::Unlit, Color{0, 1, 0, 1}, "plain green");

  engine_->RunFrame();  // the camera in its place
  const engine::Camera& camera = *demo_.camera;
  const engine::Transform& eye = camera.GetTransform();
  const engine::Vec3 right = eye.Rotation() * engine::Vec3::Right(), ahead = eye.Position() + eye.Rotation() * engine::Vec3::Forward() * 3.0f;
  struct Case {
    const char* name;
    std::shared_ptr<engine::Material> material;
    float across;  // metres to the right of the view's centre
  };
  const Case cases[] = {{"unlit textured", unlit, -0.6f}, {"lit textured", lit, 0.0f}, {"plain green", green, 0.6f}};
  for (const Case& c : cases) {
    engine::GameObject& quad = engine_->GetScene().CreateObject(c.name);
    quad.GetTransform().SetPosition(ahead + right * c.across);
    quad.GetTransform().SetRotation(eye.Rotation());  // its front (-z) towards the camera
    quad.GetTransform().SetLocalScale({0.5f, 0.5f, 1});  // the view is about 2 m wide here
    quad.AddComponent<engine::MeshRenderer>(engine::Primitives::Quad(), c.material);
  }
  engine::Image img = Capture(2);
  ASSERT_FALSE(img.Empty());
  // Screen points are logical pixels from the bottom-left; the capture runs top-down at its own size.
  auto pixelAt = [&](engine::Vec3 world) {
    engine::Vec3 p = camera.WorldToScreenPoint(world);
    float sx = static_cast<float>(img.Width()) / static_cast<float>(engine::Screen::Width());
    float sy = static_cast<float>(img.Height()) / static_cast<float>(engine::Screen::Height());
    return img.GetPixel(static_cast<int>(p.x * sx), static_cast<int>((static_cast<float>(engine::Screen::Height()) - p.y) * sy));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Color left = pixelAt(ahead + right * (c.across - 0.15f)), rightSide = pixelAt(ahead + right * (c.across + 0.15f));
    if (c.material == green) {
      EXPECT_NEAR(left.g, 1.0f, 0.02f);
      EXPECT_LT(std::max(left.r, left.b), 0.02f);
      EXPECT_EQ(left, rightSide);
    } else {
      EXPECT_GT(left.r, left.b + 0.3f);
      EXPECT_GT(rightSide.b, rightSide.r + 0.3f);
    }
  }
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
