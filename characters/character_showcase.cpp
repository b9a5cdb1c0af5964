/*
 * Builds two display scenes of animated racers: twelve acts on rising steps, some with props, and
 * a lineup showing each model definition at three angles. Both builders set the sky and light,
 * load the character library and one animator controller, place the models the library builds, and
 * hand each animator to Perform, which holds it on a single layer and state. In the first scene a
 * racer's row and column follow from its index in a constant table, and steps and racers take
 * their heights from the same constants, so the two stay aligned. Each builder adds its own main
 * camera and returns how many models it placed.
 */
#include "characters/character_showcase.h"

#include <array>
#include <string_view>

#include "engine/animator/animator.h"
#include "engine/animator/animator_controller_loader.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/render_settings.h"
#include "engine/scene/scene.h"
#include "characters/character_library.h"

namespace {

/// What one racer of the stand does: the layer it plays on, the state, and the parameters that
/// keep the layer in that state.
struct Act {
  std::string_view state;
  // The number of the layer in the controller, so it must be kept in step with the controller's
  // layer order.
  int layer;
  std::string_view flag;  // a bool parameter held true, or empty
  // 0 is a real dance, which is why "none" is negative.
  float danceId;          // -1: none
  // None and Floor both build nothing; only Wall, Bar and Rope add objects and lift the racer off
  // its step.
  enum Prop { None, Wall, Bar, Rope, Floor } prop;
  float yaw;  // degrees; 0 faces the camera
};

constexpr int kColumns = 3;
// Filled row by row from the front: entry 7, "Unbalanced Run", stands in row 7 / 3 = 2, column 7 %
// 3 = 1.
constexpr std::array<Act, 12> kActs = {{
    {"Dance 0", 4, "", 0, Act::Floor, -15},
    {"Run", 0, "", -1, Act::Floor, 60},
    {"Dance 14", 4, "", 14, Act::Floor, 15},
    {"Climb Up", 3, "IsUpClimb", -1, Act::Wall, -90},
    {"Swing Loop", 6, "OnSwing", -1, Act::Bar, -25},
    {"Dance 9", 4, "", 9, Act::Floor, -10},
    {"Rope Hang", 5, "OnRope", -1, Act::Rope, -70},
    {"Unbalanced Run", 1, "", -1, Act::Floor, 35},
    {"Dance 5", 4, "", 5, Act::Floor, 0},
    {"Dance 16", 4, "", 16, Act::Floor, 20},
    {"Dance 19", 4, "", 19, Act::Floor, -20},
    {"Ladder Climb", 9, "OnLadder", -1, Act::Wall, 90},
}};

constexpr float kSpacing = 1.55f;
constexpr float kRowDepth = 2.0f;
constexpr float kRowRise = 0.8f;
// 12 / 3 = 4. The division drops a remainder, so keep the number of acts a multiple of kColumns,
// or the last racers get no step.
constexpr int kRows = static_cast<int>(kActs.size()) / kColumns;

// Any index from 0 up works, as the colours repeat after six: 7 gives the same shirt as 1.
engine::Color Shirt(int i) {
  constexpr std::array<engine::Color, 6> kShirts = {
      engine::Color::FromBytes(255, 105, 150), engine::Color::FromBytes(90, 200, 255), engine::Color::FromBytes(255, 200, 60),
      engine::Color::FromBytes(130, 220, 120), engine::Color::FromBytes(190, 130, 255), engine::Color::FromBytes(255, 140, 80)};
  return kShirts[static_cast<size_t>(i) % kShirts.size()];
}

engine::GameObject& Block(engine::Scene& scene, const char* name, std::shared_ptr<engine::Mesh> mesh,
                          std::shared_ptr<engine::Material> material, engine::Vec3 position, engine::Vec3 scale,
                          engine::Vec3 euler = {}) {
  engine::GameObject& o = scene.CreateObject(name);
  o.GetTransform().SetPosition(position);
  o.GetTransform().SetEulerAngles(euler);
  o.GetTransform().SetLocalScale(scale);
  o.AddComponent<engine::MeshRenderer>(std::move(mesh), std::move(material));
  return o;
}

// The skybox, ambient light and fog go through static RenderSettings calls, not into the scene
// object; only the sun is an object of the scene.
void Sky(engine::Scene& scene) {
  auto sky = engine::Material::Create(engine::ShaderKind::Sky, engine::Color::White(), "sky");
  sky->SetColor("_SkyColor", engine::Color::FromBytes(92, 170, 245));
  sky->SetColor("_EquatorColor", engine::Color::FromBytes(205, 232, 255));
  sky->SetColor("_GroundColor", engine::Color::FromBytes(170, 200, 230));
  sky->SetColor("_CloudsLightColor", engine::Color::FromBytes(255, 255, 255));
  sky->SetColor("_CloudsShadowColor", engine::Color::FromBytes(150, 195, 245));
  sky->SetFloat("_CloudCover", 0.4f);
  engine::RenderSettings::SetSkybox(sky);
  engine::RenderSettings::SetAmbient(engine::Color::FromBytes(205, 220, 255), engine::Color::FromBytes(130, 140, 170));
  engine::RenderSettings::SetFog(false);
  engine::GameObject& sun = scene.CreateObject("Sun");
  sun.GetTransform().SetEulerAngles({45, 150, 0});
  sun.AddComponent<engine::Light>();
}

// Owns the materials the props share and builds the steps on construction. It keeps a reference to
// the scene, so the scene must outlive it.
class Stand {
 public:
  explicit Stand(engine::Scene& scene) : scene_(scene) {
    wood_ = engine::Material::Create(engine::ShaderKind::Lit, engine::Color::FromBytes(255, 190, 120), "wall");
    metal_ = engine::Material::Create(engine::ShaderKind::Lit, engine::Color::FromBytes(240, 80, 120), "bar");
    rope_ = engine::Material::Create(engine::ShaderKind::Lit, engine::Color::FromBytes(250, 220, 90), "rope");
    for (int row = 0; row < kRows; ++row) {
      auto step = engine::Material::Create(engine::ShaderKind::Lit,
                                           row % 2 ? engine::Color::FromBytes(240, 240, 255)
                                                   : engine::Color::FromBytes(150, 160, 245),
                                           "step");
      float top = row * kRowRise;
      // The box is one unit high and centred half a unit below `top`, so its upper face lies at
      // the height the racers of that row are given: row 2 has its top at 1.6 and its centre at
      // 1.1.
      Block(scene, "Step", engine::Primitives::Box(), step, {0, top - 0.5f, -row * kRowDepth},
            {kColumns * kSpacing + 0.4f, 1, kRowDepth});
    }
  }

  /// The root height of a racer hanging from a bar `reach` above its feet, its toes clear.
  void Prop(Act::Prop prop, engine::Vec3 at, float yaw, const CharacterModel& model) {
    const CharacterRig& rig = model.Rig();
    // Height of the hands above the root with the arms straight up. The shoulder is an offset from
    // the chest, which rests on the pelvis' origin, so the three simply add: 0.7 + 0.4 + 0.5 =
    // 1.6.
    float reach = rig.hipHeight + rig.restPosition[static_cast<size_t>(CharacterJoint::UpperArmRight)].y +
                  rig.armLength;
    engine::Quat turn = engine::Quat::Euler(0, yaw, 0);
    switch (prop) {
      case Act::Wall: {
        // Offsets are turned by the racer's yaw before being added, so the wall stays in front of
        // it whichever way it faces.
        engine::Vec3 front = turn * engine::Vec3{0, 0, 0.42f};
        // The wall runs from 0.35 below the root to 1.85 above it. With the root lifted by 0.3,
        // its foot sinks 0.05 into the step and leaves no gap.
        Block(scene_, "Wall", engine::Primitives::Box(), wood_, at + front + engine::Vec3{0, 0.75f, 0},
              {1.0f, 2.2f, 0.2f}, {0, yaw, 0});
        break;
      }
      case Act::Bar:
        // A trapeze: the bar in the hands, two ropes up to the frame.
        Block(scene_, "Bar", engine::Primitives::Cylinder(), metal_, at + engine::Vec3{0, reach + 0.05f, 0},
              {0.07f, 0.4f, 0.07f}, {0, yaw, 90});
        // The ropes are turned with the racer too, which keeps them near the ends of the bar at
        // every yaw.
        for (float side : {-0.38f, 0.38f})
          Block(scene_, "Chain", engine::Primitives::Cylinder(), rope_,
                at + turn * engine::Vec3{side, 0, 0} + engine::Vec3{0, reach + 0.6f, 0}, {0.03f, 0.55f, 0.03f});
        break;
      case Act::Rope:
        // A rope stretched along the way, crossed hand over hand.
        Block(scene_, "Rope", engine::Primitives::Cylinder(), rope_, at + engine::Vec3{0, reach + 0.03f, 0},
              {0.06f, 1.0f, 0.06f}, {90, yaw, 0});
        break;
      default: break;
    }
  }

 private:
  engine::Scene& scene_;
  std::shared_ptr<engine::Material> wood_, metal_, rope_;
};

// Leaves the animator showing one state alone. The parameters are set before Play, so the
// conditions that hold the state are already true when the animator next steps.
void Perform(engine::Animator& animator, const Act& act, float phase) {
  // CharacterPose blends layers by weight, so a weight left on another layer would mix its pose
  // into the act.
  for (int layer = 0; layer < animator.LayerCount(); ++layer) animator.SetLayerWeight(layer, layer == act.layer ? 1.0f : 0.0f);
  if (!act.flag.empty()) animator.SetBool(act.flag, true);
  if (act.danceId >= 0) animator.SetFloat("DanceId", act.danceId);
  // The running states take their speed from a float, which the table's bool flag cannot express,
  // so they are picked out by name.
  if (act.state == "Run" || act.state == "Unbalanced Run") animator.SetFloat("Forward", 1.0f);
  animator.Play(act.state, act.layer, phase);
}

}  // namespace

int BuildCharacterShowcase(engine::Scene& scene, const CharacterShowcaseOptions& options) {
  Sky(scene);
  CharacterLibrary library = CharacterLibrary::Load(
      options.charactersDirectory.empty() ? CharacterLibrary::DefaultDirectory() : options.charactersDirectory);
  auto controller =
      engine::LoadAnimatorController(options.animatorPath.empty() ? CharacterLibrary::DefaultAnimatorPath()
                                                                   : options.animatorPath)
          .controller;
  Stand stand(scene);
  const auto& defs = library.Definitions();
  int placed = 0;
  for (size_t i = 0; i < kActs.size(); ++i) {
    const Act& act = kActs[i];
    int row = static_cast<int>(i) / kColumns, column = static_cast<int>(i) % kColumns;
    // Columns are centred on x = 0: for three of them the factors are -1, 0 and 1, giving -1.55, 0
    // and 1.55. Rows go up and away from the camera.
    engine::Vec3 at = {(static_cast<float>(column) - 0.5f * (kColumns - 1)) * kSpacing, row * kRowRise, -row * kRowDepth};
    // Definitions repeat when there are fewer than acts: with five of them, act 7 uses definition
    // 2.
    CharacterModel& model = library.Build(scene, defs[i % defs.size()], nullptr, controller);
    // Adding the row shifts the colours. By `i` alone, rows 0 and 2 would both wear colours 0, 1,
    // 2; with the shift row 2 wears 2, 3, 4.
    model.SetShirtTexture(engine::Texture::Solid(Shirt(static_cast<int>(i) + row), "showcase shirt"));
    bool hangs = act.prop == Act::Bar || act.prop == Act::Rope;
    // Hanging racers are raised so their toes clear the step, climbers a little less. The prop
    // gets the same root, so hands and bar move together.
    engine::Vec3 root = at + engine::Vec3{0, hangs ? 0.45f : (act.prop == Act::Wall ? 0.3f : 0.0f), 0};
    stand.Prop(act.prop, root, act.yaw, model);
    model.GetTransform().SetPosition(root);
    model.GetTransform().SetEulerAngles({0, act.yaw, 0});
    // The phase, 0.37 per act, keeps racers from moving in unison. It is not wrapped to 0..1: act
    // 5 starts at 1.85. A model without an animator or controller is not performed but still
    // counts as placed.
    if (engine::Animator* animator = model.GetComponent<engine::Animator>(); animator && animator->Controller())
      Perform(*animator, act, 0.37f * static_cast<float>(i));
    ++placed;
  }

  engine::GameObject& cam = scene.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.GetTransform().SetPosition({0, 7.2f, 7.4f});
  // Looks down at about 29 degrees, 6 down over 11 along, so the back rows show above the front
  // ones.
  cam.GetTransform().LookAt({0, 1.2f, -3.6f});
  auto& camera = cam.AddComponent<engine::Camera>();
  camera.fieldOfView = 50;
  return placed;
}

// Places three copies of each definition, so the result is three times the number of definitions.
int BuildModelLineup(engine::Scene& scene, const CharacterShowcaseOptions& options) {
  Sky(scene);
  CharacterLibrary library = CharacterLibrary::Load(
      options.charactersDirectory.empty() ? CharacterLibrary::DefaultDirectory() : options.charactersDirectory);
  auto controller =
      engine::LoadAnimatorController(options.animatorPath.empty() ? CharacterLibrary::DefaultAnimatorPath()
                                                                   : options.animatorPath)
          .controller;
  const auto& defs = library.Definitions();
  // Columns: the front, the right side and the back; one model per row, each row a step higher
  // and further back, the default model in front.
  constexpr float kGap = 0.95f, kRowGap = 1.6f, kRise = 0.7f;
  // One yaw per column; the column loop below runs to the same 3.
  constexpr float kYaws[3] = {180, 90, 0};
  for (size_t row = 0; row < defs.size(); ++row) {
    auto step = engine::Material::Create(engine::ShaderKind::Lit,
                                         row % 2 ? engine::Color::FromBytes(240, 240, 255)
                                                 : engine::Color::FromBytes(150, 160, 245),
                                         "step");
    float top = row * kRise;
    // `row` is unsigned here, so it is cast before the minus sign; negating it directly would wrap
    // to a huge positive number.
    Block(scene, "Step", engine::Primitives::Box(), step, {0, top - 0.5f, -static_cast<float>(row) * kRowGap},
          {3 * kGap + 0.4f, 1, kRowGap});
  }
  int placed = 0;
  for (size_t row = 0; row < defs.size(); ++row)
    for (int column = 0; column < 3; ++column) {
      CharacterModel& model = library.Build(scene, defs[row], nullptr, controller);
      model.SetShirtTexture(engine::Texture::Solid(Shirt(static_cast<int>(row)), "lineup shirt"));
      model.GetTransform().SetPosition({(column - 1) * kGap, row * kRise, -static_cast<float>(row) * kRowGap});
      model.GetTransform().SetEulerAngles({0, kYaws[column], 0});
      // All copies start "Idle" at phase 0, so the three views of a model show the same moment and
      // can be compared.
      if (engine::Animator* animator = model.GetComponent<engine::Animator>(); animator && animator->Controller())
        Perform(*animator, Act{"Idle", 0, "", -1, Act::None, 0}, 0.0f);
      ++placed;
    }
  // The front row stands about as far from the lens as the race camera keeps the player.
  engine::GameObject& cam = scene.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.GetTransform().SetPosition({0, 2.4f, 3.9f});
  cam.GetTransform().LookAt({0, 1.1f, -2.4f});
  auto& camera = cam.AddComponent<engine::Camera>();
  camera.fieldOfView = 65;
  return placed;
}
