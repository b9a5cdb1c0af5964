/*
 * Builds the sky, water, fog and sunlight around a race and keeps the sea under the camera. Awake
 * creates the materials and objects and installs the global render settings, LateUpdate slides the
 * water plane along, and OnDestroy takes the settings back. A component that fails to claim
 * Instance sets up nothing.
 */
#include "race/race_environment.h"

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/render/render_settings.h"
#include "engine/scene/scene.h"
#include "util/single_instance.h"

engine::Ref<RaceEnvironment> RaceEnvironment::Instance;

namespace {

using engine::Color;

// The default look until a theme writes its own colours: a clear noon sky over a tropical sea.
void ApplyDefaultColours(engine::Material& sky, engine::Material& water) {
  sky.SetColor("_SkyColor", Color::FromBytes(92, 170, 245));
  sky.SetColor("_EquatorColor", Color::FromBytes(200, 230, 255));
  sky.SetColor("_GroundColor", Color::FromBytes(170, 200, 230));
  sky.SetColor("_CloudsLightColor", Color::FromBytes(255, 255, 255));
  sky.SetColor("_CloudsShadowColor", Color::FromBytes(92, 170, 245));
  sky.SetFloat("_CloudCover", 0.45f);
  sky.SetFloat("_CloudSpeed", 0.02f);
  water.SetColor("_Color", Color::FromBytes(90, 215, 235));
  water.SetColor("_DeepColor", Color::FromBytes(20, 130, 200));
}

}  // namespace

void RaceEnvironment::Awake() {
  if (!ToolScripts::ClaimSingleInstance(Instance, *this)) return;
  sky_ = engine::Material::Create(engine::ShaderKind::Sky, Color::White(), "sky");
  water_ = engine::Material::Create(engine::ShaderKind::Water, Color::White(), "water");
  ApplyDefaultColours(*sky_, *water_);
  engine::RenderSettings::SetSkybox(sky_);
  engine::RenderSettings::SetAmbient(Color::FromBytes(200, 220, 255), Color::FromBytes(120, 140, 170));
  // The fog has the sky's equator colour, so distant water fades into the horizon; changing one
  // without the other would show an edge.
  engine::RenderSettings::SetFog(true, Color::FromBytes(200, 230, 255), 80, 450);

  engine::GameObject& water = GetScene().CreateObject("Water", &GetTransform());
  waterPlane_ = &water.GetTransform();
  waterPlane_->SetPosition({0, kWaterHeight, 0});
  waterPlane_->SetLocalScale({120, 1, 120});
  water.AddComponent<engine::MeshRenderer>(engine::Primitives::Plane(8), water_);

  engine::GameObject& sun = GetScene().CreateObject("Sun", &GetTransform());
  sun.GetTransform().SetEulerAngles({50, -30, 0});
  sun.AddComponent<engine::Light>().intensity = 1.0f;
}

void RaceEnvironment::OnDestroy() {
  // A duplicate that Awake turned away must not undo the holder's settings, and a skybox installed
  // by other code since then is left in place.
  if (Instance.Get() == this) {
    if (engine::RenderSettings::Skybox() == sky_) engine::RenderSettings::Reset();
    Instance.Reset();
  }
}

void RaceEnvironment::LateUpdate() {
  engine::Camera* camera = engine::Camera::Main();
  if (!camera || !waterPlane_) return;
  engine::Vec3 at = camera->GetTransform().Position();
  // The plane follows in x and z but keeps its height, so the camera never nears its edge however
  // far the race runs.
  waterPlane_->SetPosition({at.x, kWaterHeight, at.z});
}
