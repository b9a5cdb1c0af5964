#include "ui/store_preview.h"

#include <algorithm>

#include "characters/character_library.h"
#include "engine/animator/animator_controller_loader.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/scene/scene.h"
#include "race/actor_controller_base.h"
#include "race/racer_builder.h"
#include "race/racer_definition.h"
#include "ui/store_catalog.h"
#include "ui/store_model_script.h"

namespace GameUI {
namespace {

// Far below the track: the race camera (1000 m of view) never sees the preview, and the preview
// camera (30 m) never sees the race.
constexpr engine::Vec3 kPreviewOrigin{0.0f, -2000.0f, 0.0f};
// The camera stands behind the racer's usual facing, as the race camera does, so the preview is
// lit as the racers are; the model is framed in the upper half of a portrait screen, above the
// store's tabs and tiles.
constexpr engine::Vec3 kCameraOffset{0.0f, 1.2f, -5.5f};
// Looked at a point below the stand, which puts the stand at about 62 % of the screen's height.
constexpr engine::Vec3 kCameraTarget{0.0f, -0.77f, 0.0f};
constexpr float kCameraFarClip = 30.0f;
constexpr float kCameraDepth = 10.0f;  // after the race camera
constexpr engine::Color kBackdrop{0.58f, 0.74f, 0.98f, 1.0f};
constexpr engine::Color kStandColor{0.97f, 0.97f, 1.0f, 1.0f};

RacerDefinition DisplayRacer(const StoreCatalog& catalog) {
  RacerDefinition racer;
  racer.name = "StoreModel";
  racer.plain = true;
  for (const StoreItemDefinition& item : catalog.Of(StoreItemType::Character)) {
    const bool known = std::any_of(racer.characters.begin(), racer.characters.end(),
                                   [&](const CharacterModelDefinition& c) { return c.characterId == item.characterPrefabId; });
    if (!known) racer.characters.push_back({item.characterPrefabId, engine::Color::White(), 0.0f});
  }
  if (racer.characters.empty()) racer.characters.push_back({});
  return racer;
}

void AddStand(engine::Scene& scene, engine::Transform& parent) {
  engine::GameObject& stand = scene.CreateObject("Stand", &parent);
  stand.GetTransform().SetLocalPosition({0.0f, -0.08f, 0.0f});
  stand.GetTransform().SetLocalScale({1.6f, 0.08f, 1.6f});
  auto& renderer = stand.AddComponent<engine::MeshRenderer>();
  renderer.SetMesh(engine::Primitives::Cylinder());
  renderer.SetSharedMaterial(engine::Material::Create(engine::ShaderKind::Lit, kStandColor, "store stand"));
}

}  // namespace

StoreModelScript& BuildStorePreview(engine::Scene& scene, const StoreCatalog& catalog) {
  engine::GameObject& root = scene.CreateObject("StorePreview");
  root.GetTransform().SetPosition(kPreviewOrigin);

  engine::GameObject& cameraObject = scene.CreateObject("StoreCamera", &root.GetTransform());
  cameraObject.GetTransform().SetLocalPosition(kCameraOffset);
  cameraObject.GetTransform().LookAt(kPreviewOrigin + kCameraTarget);
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.clear = engine::CameraClear::SolidColor;
  camera.backgroundColor = kBackdrop;
  camera.depth = kCameraDepth;
  camera.nearClip = 0.1f;
  camera.farClip = kCameraFarClip;

  AddStand(scene, root.GetTransform());
  engine::GameObject& turntable = scene.CreateObject("Turntable", &root.GetTransform());
  turntable.GetTransform().SetLocalEulerAngles({0.0f, 180.0f, 0.0f});  // facing the camera

  CharacterLibrary library = CharacterLibrary::Load();
  auto controller = engine::LoadAnimatorController(CharacterLibrary::DefaultAnimatorPath()).controller;
  ActorControllerBase& racer =
      BuildRacer(scene, DisplayRacer(catalog), DefaultMoveAnims(), controller, &turntable.GetTransform(), &library);
  racer.SetVisible(true);

  auto& model = root.AddComponent<StoreModelScript>();
  model.character = &racer;
  model.turntable = &turntable;
  // Everything has woken with the scene; the store switches the preview on when it shows.
  root.SetActive(false);
  return model;
}

}  // namespace GameUI
