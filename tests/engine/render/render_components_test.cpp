/*
 * Checks materials, mesh renderers, built-in meshes, camera mapping, particles and screen capture
 * through the values they report, without looking at drawn pixels. Tests that need game objects
 * use the scene fixture, while the others build their materials, meshes or images directly.
 * Several tests swap the global log sink for a lambda that writes into a local vector. They put
 * the old sink back before their closing checks, because a sink left in place would write to a
 * vector that no longer exists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/platform.h"
#include "engine/render/primitives.h"
#include "engine/render/screen_capture.h"
#include "engine/window/screen.h"
#include "support/scene_test.h"

namespace {

using namespace engine;

TEST(Material, NamedPropertiesReadBackAndDefaultToWhite) {
  auto sky = std::make_shared<Material>(ShaderKind::Sky);
  // An unset colour reads as white, so the value alone can't tell unset from white; HasColor can.
  EXPECT_EQ(sky->GetColor("_SkyColor"), Color::White());
  EXPECT_FALSE(sky->HasColor("_SkyColor"));
  sky->SetColor("_SkyColor", {0.1f, 0.2f, 0.3f});
  sky->SetColor("_SkyColor", {0.4f, 0.5f, 0.6f});
  sky->SetColor("_EquatorColor", {1, 0, 0});
  EXPECT_EQ(sky->GetColor("_SkyColor"), (Color{0.4f, 0.5f, 0.6f}));
  EXPECT_EQ(sky->GetColor("_EquatorColor"), (Color{1, 0, 0}));
  // Three SetColor calls but two names: setting a name again overwrites its entry instead of
  // adding another.
  EXPECT_EQ(sky->Colors().size(), 2u);
  auto shirt = Texture::Solid({0, 1, 0});
  sky->SetTexture("_FillTexture", shirt);
  EXPECT_EQ(sky->GetTexture("_FillTexture"), shirt);
  EXPECT_EQ(sky->GetTexture("_MainTex"), nullptr);
}

TEST(Material, TransparentVariantIsASeparateBlendedCopy) {
  auto solid = Material::Create(ShaderKind::Lit, {1, 0.5f, 0});
  auto glass = solid->TransparentVariant(0.4f);
  EXPECT_TRUE(glass->Transparent());
  EXPECT_EQ(glass->RenderQueue(), Material::kTransparentQueue);
  EXPECT_FLOAT_EQ(glass->GetColor().a, 0.4f);
  EXPECT_FALSE(solid->Transparent());
  EXPECT_FLOAT_EQ(solid->GetColor().a, 1.0f);
  // A separate Id shows that the variant is a material of its own, so changing its alpha can't
  // reach the solid one.
  EXPECT_NE(glass->Id(), solid->Id());
}

class RenderComponentTest : public testsupport::SceneTest {};

TEST_F(RenderComponentTest, InstanceMaterialLeavesTheSharedOneAlone) {
  auto shared = Material::Create(ShaderKind::Lit, {1, 1, 1});
  auto& a = Create("a").AddComponent<MeshRenderer>(Primitives::Box(), shared);
  auto& b = Create("b").AddComponent<MeshRenderer>(Primitives::Box(), shared);
  // GetMaterial gives this renderer a private copy on first use, and SharedMaterial returns that
  // copy from then on. Tinting the shared material instead would also turn b red.
  a.GetMaterial()->SetColor({1, 0, 0});
  EXPECT_EQ(shared->GetColor(), Color::White());
  EXPECT_EQ(b.SharedMaterial(), shared);
  EXPECT_EQ(a.GetMaterial(), a.GetMaterial()) << "one instance, made once";
  EXPECT_EQ(a.SharedMaterial()->GetColor(), (Color{1, 0, 0}));

  // A copy of the tinted renderer gets its own instance, not the original's.
  GameObject& copy = Scene().Instantiate(a.Owner());
  auto* c = copy.GetComponent<MeshRenderer>();
  ASSERT_NE(c, nullptr);
  // If both renderers held the same instance, a later tint on one would show on the other.
  EXPECT_NE(c->SharedMaterial(), a.SharedMaterial());
  EXPECT_EQ(c->SharedMaterial()->GetColor(), (Color{1, 0, 0}));

  // Swapping in a shared material (as see-through obstacles do) drops the instance.
  auto glass = shared->TransparentVariant(0.5f);
  a.SetSharedMaterial(glass);
  EXPECT_FALSE(a.HasInstanceMaterial());
  EXPECT_EQ(a.SharedMaterial(), glass);
}

// Closed convex shapes: every face must point away from the centre, and every vertex normal agree
// with its face; a flipped face would be culled or lit from inside.
TEST(Primitives, ClosedShapesFaceOutwardsWithUnitNormals) {
  struct Case {
    const char* name;
    std::shared_ptr<Mesh> mesh;
    Vec3 inside;  // a point inside the solid, off every face plane
  };
  // An empty point means the origin, which suits the shapes centred there; the wedge needs a point
  // of its own.
  const std::vector<Case> cases = {{"box", Primitives::Box(), {}},
                                   {"sphere", Primitives::Sphere(), {}},
                                   {"capsule", Primitives::Capsule(), {}},
                                   {"coarse sphere", Primitives::Sphere(2, 5), {}},
                                   {"coarse capsule", Primitives::Capsule(1, 3), {}},
                                   {"cylinder", Primitives::Cylinder(), {}},
                                   {"wedge", Primitives::Wedge(), {0, -0.2f, 0.2f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto& v = c.mesh->Vertices();
    const auto& idx = c.mesh->Indices();
    ASSERT_FALSE(idx.empty());
    ASSERT_EQ(idx.size() % 3, 0u);
    Vec3 centre = c.inside;
    int bad = 0;
    for (size_t t = 0; t < idx.size(); t += 3) {
      Vec3 a = v[idx[t]].position, b = v[idx[t + 1]].position, d = v[idx[t + 2]].position;
      // The cross product follows the winding order, so its direction tells which side the
      // triangle faces. Its length is twice the area, so the limit below skips triangles smaller
      // than 5e-8.
      Vec3 face = Cross(b - a, d - a);
      if (face.Magnitude() < 1e-7f) continue;  // the poles' sliver triangles
      Vec3 mid = (a + b + d) / 3.0f;
      // In a convex solid, the line from an inside point to a face's middle leaves through that
      // face, so an outward normal gives a positive product. Faults are counted so that a broken
      // mesh reports one failure, not one for each triangle.
      if (Dot(face, mid - centre) <= 0) ++bad;
      if (Dot(face, v[idx[t]].normal) <= 0) ++bad;
    }
    EXPECT_EQ(bad, 0);
    for (const Vertex& x : v) EXPECT_NEAR(x.normal.Magnitude(), 1.0f, 1e-4f);
  }
  EXPECT_EQ(Primitives::Box()->BoundsMax(), (Vec3{0.5f, 0.5f, 0.5f}));
  EXPECT_NEAR(Primitives::Cylinder()->BoundsMax().y, 1.0f, 1e-6f);
  EXPECT_NEAR(Primitives::Capsule()->BoundsMin().y, -1.0f, 1e-6f);
  // Coarser shapes keep the size of the fine ones, so a model may use either.
  EXPECT_NEAR(Primitives::Capsule(4, 16)->BoundsMin().y, -1.0f, 1e-6f);
  EXPECT_NEAR(Primitives::Sphere(6, 16)->BoundsMax().y, 0.5f, 1e-6f);
  EXPECT_NEAR(Primitives::Sphere(6, 16)->BoundsMax().x, 0.5f, 1e-6f);
}

TEST(Primitives, ParametricShapesHaveTheAskedSize) {
  auto ramp = Primitives::Ramp(3, 8, 2.5f);
  EXPECT_NEAR(ramp->BoundsMin().z, 0, 1e-6f);
  EXPECT_NEAR(ramp->BoundsMax().z, 8, 1e-6f);
  EXPECT_NEAR(ramp->BoundsMax().y, 2.5f, 1e-6f);
  // The ramp is centred across its width, so 3 wide reaches 1.5 to the side, while its length runs
  // from z = 0 to 8.
  EXPECT_NEAR(ramp->BoundsMax().x, 1.5f, 1e-6f);
  auto rope = Primitives::RopeSegment(2.0f, 0.1f);
  EXPECT_NEAR(rope->BoundsMax().y, 0, 1e-6f);
  // The segment hangs from its origin: a length of 2 spans y from 0 down to -2.
  EXPECT_NEAR(rope->BoundsMin().y, -2, 1e-6f);
  // Nonsense sizes give a usable mesh rather than a crash.
  EXPECT_FALSE(Primitives::Ramp(-1, 0, -5, 0)->Indices().empty());
}

TEST(Mesh, IndicesOutsideTheVerticesAreDroppedWithAWarning) {
  std::vector<std::string> lines;
  auto old = Log::SetSink([&](LogLevel, std::string_view s) { lines.emplace_back(s); });
  // Three vertices and seven indices: 0 1 2 is valid, 0 1 7 points past the last vertex, and the
  // final 2 has no partners to make a triangle. Only the first three remain, and both faults share
  // one warning.
  Mesh m("broken", {{{0, 0, 0}, {0, 1, 0}, {}}, {{1, 0, 0}, {0, 1, 0}, {}}, {{0, 0, 1}, {0, 1, 0}, {}}},
         {0, 1, 2, 0, 1, 7, 2});
  Log::SetSink(old);
  EXPECT_EQ(m.Indices(), (std::vector<uint32_t>{0, 1, 2}));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("broken"), std::string::npos);
}

TEST_F(RenderComponentTest, CameraMapsWorldToScreenAndBack) {
  // The screen size is global state, and the pixel positions below hold only for the default size.
  Screen::Reset();  // 1080 x 1920
  GameObject& o = Create("camera");
  o.GetTransform().SetPosition({1, 2, 3});
  o.GetTransform().SetEulerAngles({20, 30, 0});
  auto& cam = o.AddComponent<Camera>();
  struct Case {
    CameraProjection projection;
    Vec3 screen;
  };
  // Screen points are pixels from the bottom-left, with z as the depth in front of the camera. The
  // cases take the centre, the top-left corner and, for the orthographic view, the bottom-right
  // corner.
  for (Case c : {Case{CameraProjection::Perspective, {540, 960, 10}}, Case{CameraProjection::Perspective, {0, 1920, 4}},
                 Case{CameraProjection::Orthographic, {1080, 0, 7}}}) {
    cam.projection = c.projection;
    Vec3 world = cam.ScreenToWorldPoint(c.screen);
    Vec3 back = cam.WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, c.screen.x, 1e-2f);
    EXPECT_NEAR(back.y, c.screen.y, 1e-2f);
    EXPECT_NEAR(back.z, c.screen.z, 1e-4f);
  }
  // The loop ends on the orthographic case, and the angle check below needs perspective.
  cam.projection = CameraProjection::Perspective;
  // The screen centre lies straight ahead; a point to the right lands right of centre.
  Vec3 ahead = cam.ScreenToWorldPoint({540, 960, 10});
  Vec3 expected = Vec3{1, 2, 3} + o.GetTransform().Forward() * 10;
  EXPECT_NEAR(Distance(ahead, expected), 0, 1e-4f);
  EXPECT_GT(cam.WorldToScreenPoint(expected + o.GetTransform().Right()).x, 540);
  // The top edge of a 60 degree view is 30 degrees above the axis.
  cam.fieldOfView = 60;
  Vec3 top = cam.ScreenToWorldPoint({540, 1920, 1});
  // Half of 60 is 30, which also fixes fieldOfView as the vertical angle, not the horizontal one.
  EXPECT_NEAR(Angle(top - Vec3{1, 2, 3}, o.GetTransform().Forward()), 30, 1e-3f);
}

TEST_F(RenderComponentTest, ParticlesPlayStopAndBurst) {
  ParticleSettings s;
  s.emissionRate = 60;
  s.startLifetime = 0.5f;
  s.playOnAwake = false;
  s.maxParticles = 100;
  auto& ps = Create("fx").AddComponent<ParticleSystem>(s);
  // With playOnAwake off, stepping alone must not emit anything.
  Step(10);
  EXPECT_EQ(ps.ParticleCount(), 0);
  ps.Play();
  Step(15);  // 0.25 s at 60 per second
  // The spare particle either way allows for emission falling just before or after a step's edge.
  EXPECT_NEAR(ps.ParticleCount(), 15, 1);
  ps.Stop();
  // Forty steps are about 0.67 s, longer than the 0.5 s lifetime, so even the newest particle has
  // expired.
  Step(40);  // the live ones run out their half second
  EXPECT_EQ(ps.ParticleCount(), 0);
  EXPECT_FALSE(ps.IsAlive());
  // Emit works on a stopped system too, but the limit of 100 still holds.
  ps.Emit(500);
  EXPECT_EQ(ps.ParticleCount(), 100) << "capped at maxParticles";
  // Passing true removes the live particles at once, where the plain Stop above let them run out.
  ps.Stop(true);
  EXPECT_EQ(ps.ParticleCount(), 0);
}

TEST_F(RenderComponentTest, ParticlesFallAndFade) {
  ParticleSettings s;
  // No starting speed, so gravity alone accounts for the drop.
  s.startSpeed = 0;
  s.gravity = 1;
  s.startLifetime = 1;
  s.startColor = {1, 1, 1, 1};
  s.endColor = {1, 1, 1, 0};
  s.playOnAwake = false;
  auto& ps = Create("fx").AddComponent<ParticleSystem>(s);
  ps.Emit(1);
  Step(30);
  ASSERT_EQ(ps.ParticleCount(), 1);
  const auto& p = ps.Particles()[0];
  EXPECT_LT(p.position.y, -1.0f);  // about g t^2 / 2 = 1.2 m after half a second
  // Thirty steps are half of the one-second lifetime, so alpha is halfway from 1 to 0. The
  // tolerance of 0.02 is a little more than one step's fade, 1/60.
  EXPECT_NEAR(ps.ColorAt(p).a, 0.5f, 0.02f);
}

TEST_F(RenderComponentTest, HeadlessCaptureDeliversAnEmptyImageAndWarns) {
  AddHeadlessSystems(Engine());
  std::vector<std::string> warnings;
  // Keeps warnings only, so log lines of other levels can't upset the count at the end.
  auto old = Log::SetSink([&](LogLevel l, std::string_view s) {
    if (l == LogLevel::Warning) warnings.emplace_back(s);
  });
  bool called = false;
  // The callback holds references to locals of this test, so it has to run before the test
  // returns; the single Step below delivers it.
  ScreenCapture::Request([&](const Image& img) {
    called = true;
    EXPECT_TRUE(img.Empty());
    EXPECT_FALSE(img.WritePng("/nonexistent/never.png"));
  });
  Step();
  Log::SetSink(old);
  EXPECT_TRUE(called);
  EXPECT_FALSE(ScreenCapture::HasPending());
  EXPECT_EQ(warnings.size(), 2u);  // the skipped capture, and the refused empty PNG
}

TEST(ImageFile, UnwritablePathWarnsNamingTheFile) {
  std::vector<std::string> warnings;
  auto old = Log::SetSink([&](LogLevel, std::string_view s) { warnings.emplace_back(s); });
  // The image has pixels, so the refusal comes from the path and not from emptiness, as it did in
  // the capture test.
  Image img(2, 2);
  EXPECT_FALSE(img.WritePng("/nonexistent-dir/shot.png"));
  Log::SetSink(old);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("/nonexistent-dir/shot.png"), std::string::npos);
}

}  // namespace
