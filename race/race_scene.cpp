#include "race/race_environment.h"
#include "bonus/bonus_level_scene.h"
#include "race/race_scene.h"

#include "core/game_scene.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/animator/animator.h"
#include "engine/animator/animator_controller_loader.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "levels/level_manager.h"
#include "levels/stage_library.h"
#include "levels/stage_script.h"
#include "moves/rope_spawn.h"
#include "obstacles/obstacle_assembly.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "race/actor_controller_base.h"
#include "race/ai_controller.h"
#include "race/camera_boom.h"
#include "race/character_base.h"
#include "race/finish_celebration.h"
#include "race/game_play_manager.h"
#include "race/race_particles.h"
#include "race/race_scenery.h"
#include "race/racer_builder.h"
#include "race/racer_shadow.h"
#include "race/racer_scene_loader.h"
#include "race/touch_manager.h"
#include "util/shake.h"

namespace {

// The rig starts where the first stage's camera settings put it, so the first frames do not
// sweep in from the racer's feet.
constexpr engine::Vec3 kRigStart{0.0f, 2.0f, -3.0f};
// A little from above and to the left of the lens, cool like the sky it stands in for.
constexpr engine::Vec3 kFillTilt{20.0f, 15.0f, 0.0f};
constexpr engine::Color kFillColor{0.85f, 0.9f, 1.0f, 1.0f};
constexpr float kFillIntensity = 0.45f;

// The rig the race's camera rules move; below it the boom that keeps the camera clear of the
// scenery and centred on the player; below that the camera with its shake, and a soft fill light
// that shines from behind the viewer, so a racer with the sun at its back keeps its colours.
void AddGameCamera(engine::Scene& scene, GamePlayManager& race, ActorControllerBase& player) {
  engine::GameObject& rig = scene.CreateObject("Camera Rig", &player.GetTransform());
  rig.GetTransform().SetLocalPosition(kRigStart);
  engine::GameObject& boom = scene.CreateObject("Camera Boom", &rig.GetTransform());
  boom.AddComponent<CameraBoom>();
  engine::GameObject& cameraObject = scene.CreateObject("Game Camera", &boom.GetTransform());
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  cameraObject.AddComponent<ToolScripts::Shake>();
  race.gameCamera = &camera;
  engine::GameObject& fill = scene.CreateObject("Fill Light", &cameraObject.GetTransform());
  fill.GetTransform().SetLocalEulerAngles(kFillTilt);
  auto& light = fill.AddComponent<engine::Light>();
  light.role = engine::LightRole::Fill;
  light.color = kFillColor;
  light.intensity = kFillIntensity;
}

// Plain shirt colours and the rarer special shirts of the AI racers; more of each than there are
// AI racers, so every racer finds a free one.
std::vector<std::shared_ptr<engine::Texture>> MakeShirts(const std::vector<engine::Color>& colors, const char* prefix) {
  std::vector<std::shared_ptr<engine::Texture>> shirts;
  for (size_t i = 0; i < colors.size(); ++i)
    shirts.push_back(engine::Texture::Solid(colors[i], std::string(prefix) + std::to_string(i)));
  return shirts;
}

void DressAiRacers(const std::vector<ActorControllerBase*>& racers) {
  static const auto colors = MakeShirts({{0.90f, 0.20f, 0.20f, 1}, {0.20f, 0.50f, 0.90f, 1}, {0.20f, 0.75f, 0.30f, 1},
                                         {0.95f, 0.80f, 0.20f, 1}, {0.60f, 0.30f, 0.80f, 1}, {0.95f, 0.55f, 0.15f, 1},
                                         {0.20f, 0.80f, 0.80f, 1}, {0.90f, 0.40f, 0.70f, 1}},
                                        "Shirt");
  static const auto skins = MakeShirts({{0.10f, 0.10f, 0.10f, 1}, {0.85f, 0.85f, 0.85f, 1}, {0.55f, 0.35f, 0.20f, 1},
                                        {0.40f, 0.45f, 0.15f, 1}},
                                       "SpecialShirt");
  for (ActorControllerBase* racer : racers) {
    auto* ai = dynamic_cast<AI::AIController*>(racer);
    if (!ai) continue;
    ai->colors = colors;
    ai->skins = skins;
    CharacterBase* model = ai->SelectedCharacter();
    engine::MeshRenderer* renderer = model ? model->meshRenderer.Get() : nullptr;
    if (renderer && renderer->SharedMaterial()) {
      ai->defaultMaterial = renderer->SharedMaterial();
      ai->transparentMaterial = ai->defaultMaterial->TransparentVariant(0.5f);
    }
  }
}

}  // namespace

void BuildRaceScene(engine::Scene& scene, const RaceSceneOptions& options) {
  // Colliders register with the world that exists when they are enabled; the host's platform
  // set-up brings it (engine::AddHeadlessSystems / AddWindowedSystems, or a test's fixture).
  if (!engine::PhysicsWorld::Current())
    engine::Log::Warning("BuildRaceScene: the engine has no physics world; no contact will reach a racer");
  std::string content = options.contentRoot.empty() ? RacerContentDir() : options.contentRoot;
  scene.CreateObject("Environment").AddComponent<RaceEnvironment>();
  scene.CreateObject("Scenery").AddComponent<RaceScenery>();
  scene.CreateObject("Finish Celebration").AddComponent<FinishCelebration>();
  scene.CreateObject("Racer Particles").AddComponent<RaceParticles>();

  auto& levels = scene.CreateObject("LevelManager").AddComponent<LevelManager>();
  levels.templates = StageLibrary::Load(scene, content);
  ObstacleAssembly::AttachAll(levels.templates);
  for (const auto& stage : levels.templates.stages)
    if (StageScript* s = stage.Get(); s && s->obstacle) RacerShadow::AddToObstacles(s->Owner(), *s->obstacle);
  ObstacleAssembly::AddSceneObjects(scene);
  for (const auto& stage : levels.templates.stages)
    if (StageScript* s = stage.Get()) Anims::RopeSpawn::AttachAll(s->Owner());

  scene.CreateObject("TouchManager").AddComponent<ToolScripts::TouchManager>();

  RacerSceneDefinition racers = LoadRacerSceneOrDefault(content + "/racers/racers.json");
  engine::AnimatorControllerLoad controller = engine::LoadAnimatorController(content + "/" + racers.animator);
  std::vector<ActorControllerBase*> built = BuildRacers(scene, racers, controller.controller);

  DressAiRacers(built);

  GamePlayManager* race = GamePlayManager::Instance.Get();
  if (!race) {
    engine::Log::Warning("BuildRaceScene: no race manager in the scene; the racers stand idle");
    return;
  }
  // The race expects the player's racer first, whatever the order of the racer file.
  std::stable_partition(built.begin(), built.end(), [](ActorControllerBase* r) { return r->IsPlayer(); });
  race->actors.clear();
  for (ActorControllerBase* racer : built) race->actors.emplace_back(racer);
  if (!built.empty() && built.front()->IsPlayer()) {
    AddGameCamera(scene, *race, *built.front());
  } else {
    engine::Log::Warning("BuildRaceScene: the racer file has no player racer; the race has no camera");
  }
  BuildBonusLevel(scene, LoadBonusCrowdOrDefault(BonusCrowdPath(content)), racers, controller.controller);
}

void LoadGameScene(engine::Scene& scene, const GameStartOptions& options,
                   std::function<void(engine::Scene&)> extras) {
  scene.RegisterScene("Game", [options, extras = std::move(extras)](engine::Scene& s) {
    BuildGameScene(s, options);
    BuildRaceScene(s);
    if (extras) extras(s);
  });
  scene.LoadScene("Game");
}
