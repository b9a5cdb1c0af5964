#include "race/racer_builder.h"

#include <memory>

#include "engine/animator/animator.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/scene/scene.h"
#include "levels/stage_tags.h"
#include "moves/dance_anim.h"
#include "moves/run_anim.h"
#include "moves/stand_in_anim.h"
#include "moves/swing_anim.h"
#include "moves/unbalanced_run_anim.h"
#include "race/anim_controller.h"
#include "race/animator_vocabulary.h"
#include "race/character_base.h"
#include "race/ai_controller.h"
#include "race/player_controller.h"

using engine::Vec3;

namespace {

// Body proportions of the stand-in models: a capsule 1.6 m tall, 0.5 m wide.
constexpr float kBodyHeight = 1.6f;
constexpr float kBodyRadius = 0.25f;
constexpr float kPelvisHeight = 0.9f;

Anims::AnimationBase& AddMoveAnim(engine::GameObject& model, const MoveAnimDefinition& def) {
  Anims::AnimationBase* a = nullptr;
  switch (def.moveType) {
    case MoveType::run: {
      auto& run = model.AddComponent<Anims::RunAnim>();
      run.runAnimSmoothness = def.runAnimSmoothness;
      a = &run;
      break;
    }
    case MoveType::unbalancedRun: a = &model.AddComponent<Anims::UnbalancedRunAnim>(); break;
    case MoveType::dance: a = &model.AddComponent<Anims::DanceAnim>(); break;
    case MoveType::swing: a = &model.AddComponent<Anims::SwingAnim>(); break;
    default: a = &model.AddComponent<Anims::StandInAnim>(def.moveType); break;
  }
  a->layerIndex = def.layerIndex;
  a->startDuration = def.startDuration;
  a->endDuration = def.endDuration;
  a->totalIndexCount = AnimatorVocabulary::LayerCount;
  return *a;
}

CharacterBase& BuildModel(engine::Scene& scene, engine::Transform& racer, const CharacterModelDefinition& def,
                          const std::vector<MoveAnimDefinition>& anims,
                          const std::shared_ptr<const engine::AnimatorController>& controller) {
  engine::GameObject& model = scene.CreateObject("Character " + std::to_string(def.characterId), &racer);

  engine::GameObject& inner = scene.CreateObject("Inner Body", &model.GetTransform());
  inner.SetTag(std::string(Tags::Player));
  inner.GetTransform().SetLocalPosition({def.positionOffset, 0, 0});
  auto& capsule = inner.AddComponent<engine::CapsuleCollider>();
  capsule.SetRadius(kBodyRadius);
  capsule.SetHeight(kBodyHeight);
  capsule.SetCenter({0, kBodyHeight / 2, 0});
  auto& body = inner.AddComponent<engine::Rigidbody>();
  // The racer's root carries the body along the track; physics only reports its contacts.
  body.SetUseGravity(false);
  body.SetConstraints(engine::kFreezeAll);

  // The pelvis carries the visible body: when the racer is knocked down it goes limp and flies.
  engine::GameObject& pelvisObject = scene.CreateObject("Pelvis", &inner.GetTransform());
  pelvisObject.GetTransform().SetLocalPosition({0, kPelvisHeight, 0});
  pelvisObject.AddComponent<engine::SphereCollider>().SetRadius(kBodyRadius);
  auto& pelvis = pelvisObject.AddComponent<engine::Rigidbody>();
  pelvis.SetKinematic(true);

  engine::GameObject& mesh = scene.CreateObject("Body Mesh", &pelvisObject.GetTransform());
  mesh.GetTransform().SetLocalPosition({0, kBodyHeight / 2 - kPelvisHeight, 0});
  mesh.GetTransform().SetLocalScale({2 * kBodyRadius, kBodyHeight / 2, 2 * kBodyRadius});
  auto& renderer = mesh.AddComponent<engine::MeshRenderer>(
      engine::Primitives::Capsule(), engine::Material::Create(engine::ShaderKind::Lit, def.color, "racer body"));

  auto& animator = model.AddComponent<engine::Animator>();
  animator.SetController(controller);
  std::vector<engine::Ref<Anims::AnimationBase>> moveAnims;
  for (const MoveAnimDefinition& a : anims) moveAnims.emplace_back(&AddMoveAnim(model, a));
  auto& character = model.AddComponent<CharacterBase>();
  character.characterId = def.characterId;
  character.meshRenderer = &renderer;
  auto& switcher = model.AddComponent<AnimController>();
  switcher.anims = std::move(moveAnims);
  switcher.pelvis = &pelvis;
  switcher.innerRigid = &body;
  switcher.innerCapsule = &capsule;
  character.animController = &switcher;
  return character;
}

}  // namespace

ActorControllerBase& BuildRacer(engine::Scene& scene, const RacerDefinition& def,
                                const std::vector<MoveAnimDefinition>& anims,
                                std::shared_ptr<const engine::AnimatorController> controller,
                                engine::Transform* parent) {
  if (!controller) controller = AnimatorVocabulary::BuildMinimalController();
  engine::GameObject& root = scene.CreateObject(def.name.empty() ? "Racer" : def.name, parent);
  root.SetActive(false);
  ActorControllerBase* racer = nullptr;
  if (def.player)
    racer = &root.AddComponent<PlayerController>();
  else if (def.plain)
    racer = &root.AddComponent<ActorControllerBase>();
  else
    racer = &root.AddComponent<AI::AIController>();
  if (def.player) root.SetTag(std::string(Tags::Player));
  racer->actorSpeed = def.actorSpeed;
  racer->playerData.name = def.name;
  racer->playerData.finishAnimationId = def.finishAnimationId;
  for (const CharacterModelDefinition& model : def.characters)
    racer->characters.emplace_back(&BuildModel(scene, root.GetTransform(), model, anims, controller));
  if (!def.characters.empty()) racer->playerData.characterTypeId = def.characters.front().characterId;
  root.SetActive(true);
  if (!def.characters.empty()) racer->SetCharacterType(def.characters.front().characterId);
  return *racer;
}

std::vector<ActorControllerBase*> BuildRacers(engine::Scene& scene, const RacerSceneDefinition& definition,
                                              std::shared_ptr<const engine::AnimatorController> controller) {
  if (!controller) controller = AnimatorVocabulary::BuildMinimalController();
  std::vector<ActorControllerBase*> racers;
  for (const RacerDefinition& racer : definition.racers)
    racers.push_back(&BuildRacer(scene, racer, definition.anims, controller));
  return racers;
}
