/*
 * Fills the caller's scene with a lit, fogged track for rendering tests. BuildDemoScene sets the
 * sky, ambient light and fog, adds water and a sun, then makes one Palette and hands it to
 * BuildStage for each stage, so the stages share materials. BuildStage places its shapes through
 * Put, whose return value of 1 is summed up into the renderer count. The water, flag and confetti
 * are added outside Put and are therefore not in that count. The track length computed from the
 * stages then positions the flag and fountain and sets where the moving camera wraps.
 */
#include "support/demo_scene.h"

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/primitives.h"
#include "engine/render/render_settings.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/time/time.h"

namespace testsupport {
using namespace engine;
namespace {

// The loops in BuildStage are written for this length: 10 tiles spaced 3 apart and 15 posts spaced
// 2 apart both cover 30. A change here needs matching loop counts, or the stages will overlap or
// leave gaps.
constexpr float kStageLength = 30.0f;
constexpr float kTrackWidth = 4.0f;

// The post mesh is created once per palette and shared by the posts of all stages, while the other
// shapes are requested from Primitives where they are placed.
struct Palette {
  std::shared_ptr<Mesh> post = Primitives::Cylinder(10);
  std::shared_ptr<Material> trackA, trackB, rail, orange, pink, yellow, teal, ghost;
};

Palette MakePalette() {
  Palette p;
  p.trackA = Material::Create(ShaderKind::Lit, Color::FromBytes(150, 160, 245), "track A");
  p.trackB = Material::Create(ShaderKind::Lit, Color::FromBytes(240, 240, 255), "track B");
  p.rail = Material::Create(ShaderKind::Lit, Color::FromBytes(255, 120, 170), "rail");
  p.orange = Material::Create(ShaderKind::Lit, Color::FromBytes(255, 140, 50), "orange");
  p.pink = Material::Create(ShaderKind::Lit, Color::FromBytes(240, 75, 115), "pink");
  p.yellow = Material::Create(ShaderKind::Lit, Color::FromBytes(255, 215, 60), "yellow");
  p.teal = Material::Create(ShaderKind::Lit, Color::FromBytes(50, 205, 180), "teal");
  // Derived from teal, so teal has to be created before this line.
  p.ghost = p.teal->TransparentVariant(0.45f);
  return p;
}

// Position, scale and rotation are local to the parent, so BuildStage can give coordinates from
// its own start and let the stage root carry the offset along the track. The constant result of 1
// lets callers add up placed renderers with +=.
int Put(Scene& scene, Transform* parent, const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat,
        Vec3 pos, Vec3 scale, Vec3 euler = {}) {
  GameObject& o = scene.CreateObject(name, parent);
  o.GetTransform().SetLocalPosition(pos);
  o.GetTransform().SetLocalScale(scale);
  o.GetTransform().SetLocalEulerAngles(euler);
  o.AddComponent<MeshRenderer>(std::move(mesh), std::move(mat));
  return 1;
}

// One stage: striped track tiles with rails, and one obstacle section picked by the stage number.
int BuildStage(Scene& scene, const Palette& p, int index) {
  GameObject& root = scene.CreateObject("Stage" + std::to_string(index));
  root.GetTransform().SetPosition({0, 0, static_cast<float>(index) * kStageLength});
  Transform* t = &root.GetTransform();
  int n = 0;
  // Tile centres run from 1.5 to 28.5, so with a depth of 3 they fill 0 to 30 and meet the next
  // stage's first tile. Odd tiles take trackB, and since the count is even the stripes continue
  // across the joint.
  for (int k = 0; k < 10; ++k) {
    float z = 1.5f + 3.0f * static_cast<float>(k);
    n += Put(scene, t, "Tile", Primitives::Box(), k % 2 ? p.trackB : p.trackA, {0, -0.5f, z}, {kTrackWidth, 1, 3});
  }
  // Gives 30 posts at x = -2.1 and 2.1, just outside the track's half width of 2, with z running
  // from 1 to 29. Together with the tiles that makes 40 renderers before any obstacle.
  for (int k = 0; k < 15; ++k)
    for (float side : {-1.0f, 1.0f}) {
      float z = 1.0f + 2.0f * static_cast<float>(k);
      n += Put(scene, t, "Post", p.post, p.rail, {side * (kTrackWidth * 0.5f + 0.1f), 0.3f, z}, {0.2f, 0.3f, 0.2f});
    }
  // Stage 4 repeats the obstacles of stage 0, so at least four stages are needed to see all the
  // sections. The totals per stage are 44, 43, 50 and 42 renderers for remainders 0 to 3.
  switch (index % 4) {
    case 0:  // blocks and a rolling pin
      n += Put(scene, t, "Block", Primitives::Box(), p.orange, {-1.0f, 0.6f, 8}, {1.2f, 1.2f, 1.2f});
      n += Put(scene, t, "Block", Primitives::Box(), p.yellow, {1.1f, 0.5f, 13}, {1, 1, 1}, {0, 30, 0});
      n += Put(scene, t, "Pin", Primitives::Cylinder(), p.pink, {0, 0.6f, 19}, {0.8f, 2.2f, 0.8f}, {0, 0, 90});
      n += Put(scene, t, "Ball", Primitives::Sphere(), p.teal, {0.9f, 0.7f, 24}, {1.4f, 1.4f, 1.4f});
      break;
    case 1:  // a wedge and a ramp
      n += Put(scene, t, "Wedge", Primitives::Wedge(), p.yellow, {0, 0.5f, 8}, {kTrackWidth - 0.4f, 1, 3});
      n += Put(scene, t, "Ramp", Primitives::Ramp(kTrackWidth - 0.6f, 8, 2.5f), p.orange, {0, 0, 14}, {1, 1, 1});
      n += Put(scene, t, "Capsule", Primitives::Capsule(), p.pink, {-1.2f, 1.0f, 25}, {0.8f, 0.5f, 0.8f});
      break;
    case 2: {  // ropes hanging from a bar
      n += Put(scene, t, "Bar", Primitives::Cylinder(), p.pink, {0, 4.0f, 15}, {0.3f, kTrackWidth * 0.6f, 0.3f}, {0, 0, 90});
      // Three ropes of three segments each, at x = -1.2, 0 and 1.2 and y = 4, 3 and 2. The
      // segments of a rope share one mesh, and the ropes are turned by -6, 0 and 6 degrees to look
      // different.
      for (int r = 0; r < 3; ++r) {
        auto rope = Primitives::RopeSegment(1.0f, 0.06f);
        for (int s = 0; s < 3; ++s)
          n += Put(scene, t, "Rope", rope, p.yellow, {-1.2f + 1.2f * static_cast<float>(r), 4.0f - static_cast<float>(s), 15},
                   {1, 1, 1}, {0, 0, 6.0f * static_cast<float>(r - 1)});
      }
      break;
    }
    default:  // a see-through wall and a cannon ball
      n += Put(scene, t, "Wall", Primitives::Box(), p.ghost, {0, 1.2f, 12}, {kTrackWidth, 2.4f, 0.4f});
      n += Put(scene, t, "Ball", Primitives::Sphere(), p.orange, {-0.8f, 0.5f, 20}, {1, 1, 1});
      break;
  }
  return n;
}

/// Follows the track at a runner's pace, so windowed runs show each stage in turn.
class DemoCameraPath : public Component {
 public:
  explicit DemoCameraPath(float length) : length_(length) {}
  void Update() override {
    // Scaled by the frame time, so the pace is 4 units per second at any frame rate; one stage of
    // 30 takes 7.5 seconds.
    distance_ += 4.0f * Time::DeltaTime();
    // The restart is at exactly 0, and the distance travelled past the end is dropped.
    if (distance_ > length_) distance_ = 0;
    GetTransform().SetPosition({0, 7, distance_ - 12});
    GetTransform().LookAt({0, 1, distance_ + 12});
  }

 private:
  float length_;
  float distance_ = 0;
};

}  // namespace

DemoScene BuildDemoScene(Scene& scene, const DemoSceneOptions& options) {
  DemoScene out;
  out.sky = Material::Create(ShaderKind::Sky, Color::White(), "sky");
  out.sky->SetColor("_SkyColor", Color::FromBytes(92, 170, 245));
  out.sky->SetColor("_EquatorColor", Color::FromBytes(200, 230, 255));
  out.sky->SetColor("_GroundColor", Color::FromBytes(170, 200, 230));
  out.sky->SetColor("_CloudsLightColor", Color::FromBytes(255, 255, 255));
  out.sky->SetColor("_CloudsShadowColor", Color::FromBytes(92, 170, 245));
  out.sky->SetFloat("_CloudCover", 0.45f);
  out.sky->SetFloat("_CloudSpeed", 0.02f);
  // Sky, ambient light and fog go through static RenderSettings calls rather than through the
  // scene argument.
  RenderSettings::SetSkybox(out.sky);
  RenderSettings::SetAmbient(Color::FromBytes(200, 220, 255), Color::FromBytes(120, 140, 170));
  RenderSettings::SetFog(true, Color::FromBytes(200, 230, 255), 60, 400);

  out.water = Material::Create(ShaderKind::Water, Color::FromBytes(90, 215, 235), "water");
  out.water->SetColor("_DeepColor", Color::FromBytes(20, 130, 200));
  GameObject& water = scene.CreateObject("Water");
  water.GetTransform().SetPosition({0, -2, 100});
  water.GetTransform().SetLocalScale({60, 1, 60});
  water.AddComponent<MeshRenderer>(Primitives::Plane(8), out.water);

  GameObject& sun = scene.CreateObject("Sun");
  sun.GetTransform().SetEulerAngles({50, -30, 0});
  sun.AddComponent<Light>().intensity = 1.0f;

  Palette palette = MakePalette();
  // Zero or a negative count still builds one stage, which keeps the track length at 30 or more
  // and the flag and fountain below on the track, at z = 28 and 26 for a single stage.
  const int stages = std::max(1, options.stages);
  for (int i = 0; i < stages; ++i) out.renderers += BuildStage(scene, palette, i);
  out.trackLength = static_cast<float>(stages) * kStageLength;

  // A finish flag (sprite) and a fountain of confetti at the end of the track.
  GameObject& flag = scene.CreateObject("FinishFlag");
  flag.GetTransform().SetPosition({0, 2.5f, out.trackLength - 2});
  flag.AddComponent<SpriteRenderer>(nullptr, Vec2{kTrackWidth, 1}).SetColor({1, 0.3f, 0.5f, 0.8f});
  GameObject& fountain = scene.CreateObject("Confetti");
  fountain.GetTransform().SetPosition({0, 0.2f, out.trackLength - 4});
  ParticleSettings ps;
  ps.startColor = Color::FromBytes(255, 230, 90);
  ps.endColor = {1, 0.4f, 0.6f, 0};
  ps.startSpeed = 5;
  ps.emissionRate = 40;
  fountain.AddComponent<ParticleSystem>(ps);

  GameObject& cam = scene.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  // The same pose that DemoCameraPath computes at distance 0, so a moving camera starts without a
  // jump, and a still one keeps this view.
  cam.GetTransform().SetPosition({0, 7, -12});
  cam.GetTransform().LookAt({0, 1, 12});
  // A plain pointer to the component held by the camera object; it does not keep that object
  // alive.
  out.camera = &cam.AddComponent<Camera>();
  out.camera->fieldOfView = 60;
  out.camera->farClip = 600;
  if (options.moveCamera) cam.AddComponent<DemoCameraPath>(out.trackLength);
  return out;
}

}  // namespace testsupport
