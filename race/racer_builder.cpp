#include "race/racer_builder.h"

#include <memory>

#include "engine/animator/animator.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/scene/scene.h"
#include "levels/physics_layers.h"
#include "levels/stage_tags.h"
#include "moves/climb_forward_anim.h"
#include "moves/climb_up_anim.h"
#include "moves/dance_anim.h"
#include "moves/ladder_anim.h"
#include "moves/ramp_anim.h"
#include "moves/rope_anim.h"
#include "moves/run_anim.h"
#include "moves/swing_anim.h"
#include "moves/unbalanced_run_anim.h"
#include "moves/zipline_anim.h"
#include "race/anim_controller.h"
#include "characters/animator_vocabulary.h"
#include "race/character_base.h"
#include "race/racer_shadow.h"
#include "characters/character_library.h"
#include "characters/character_model.h"
#include "characters/character_ragdoll.h"
#include "race/ai_controller.h"
#include "race/player_controller.h"

using engine::Vec3;

namespace {

// Body proportions of the stand-in models: a capsule 1.6 m tall, 0.5 m wide.
constexpr float kBodyHeight = 1.6f;
constexpr float kBodyRadius = 0.25f;
constexpr float kPelvisHeight = 0.9f;
// The racer's own body: kinematic while the track carries it, thrown by the swing's jumps. Light,
// so that the swing's forces (tuned with the swing stage) lift it about a metre and a half; its
// drag takes the jump's forward speed off again within a few metres, so a jump that catches no
// swing drops into the gap instead of sailing on to the far deck (docs/moves.md).
constexpr float kRacerMass = 0.05f;
constexpr float kRacerDrag = 3.0f;
// The swing's grip (a catch zone over the head, where the hands reach) and feet: spheres on the
// model, parts of the racer's body, switched on only while the swing is in charge.
constexpr float kGripHeight = 1.55f;
constexpr float kGripRadius = 0.3f;
constexpr float kFeetRadius = 0.2f;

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
    case MoveType::climbForward: a = &model.AddComponent<Anims::ClimbForwardAnim>(); break;
    case MoveType::climbUp: a = &model.AddComponent<Anims::ClimbUpAnim>(); break;
    case MoveType::ladder: a = &model.AddComponent<Anims::LadderAnim>(); break;
    case MoveType::rope: a = &model.AddComponent<Anims::RopeAnim>(); break;
    case MoveType::ramp: a = &model.AddComponent<Anims::RampAnim>(); break;
    case MoveType::zipline: a = &model.AddComponent<Anims::ZiplineAnim>(); break;
    case MoveType::swing: {
      auto& swing = model.AddComponent<Anims::SwingAnim>();
      for (auto [center, radius] : {std::pair{Vec3{0, kGripHeight, 0.1f}, kGripRadius}, std::pair{Vec3{0, kFeetRadius, 0}, kFeetRadius}}) {
        auto& sphere = model.AddComponent<engine::SphereCollider>();
        sphere.SetCenter(center);
        sphere.SetRadius(radius);
        sphere.SetEnabled(false);
        swing.handColliders.emplace_back(&sphere);
      }
      a = &swing;
      break;
    }
    case MoveType::dance: a = &model.AddComponent<Anims::DanceAnim>(); break;
  }
  a->layerIndex = def.layerIndex;
  a->startDuration = def.startDuration;
  a->endDuration = def.endDuration;
  a->totalIndexCount = AnimatorVocabulary::LayerCount;
  return *a;
}

// The capsule and body that touch obstacles while the racer is upright.
void AddInnerBody(engine::GameObject& inner, float offset, engine::CapsuleCollider*& capsule, engine::Rigidbody*& body) {
  inner.SetTag(std::string(Tags::Player));
  inner.SetLayer(PhysicsLayers::Racer);
  inner.GetTransform().SetLocalPosition({offset, 0, 0});
  capsule = &inner.AddComponent<engine::CapsuleCollider>();
  capsule->SetRadius(kBodyRadius);
  capsule->SetHeight(kBodyHeight);
  capsule->SetCenter({0, kBodyHeight / 2, 0});
  body = &inner.AddComponent<engine::Rigidbody>();
  // The racer's root carries the body along the track; physics only reports its contacts.
  body->SetUseGravity(false);
  body->SetConstraints(engine::kFreezeAll);
}

// The ragdoll's root of a stand-in model: a kinematic ball that goes limp on a knock-down.
engine::Rigidbody& AddPelvis(engine::Scene& scene, engine::GameObject& inner) {
  engine::GameObject& pelvisObject = scene.CreateObject("Pelvis Body", &inner.GetTransform());
  pelvisObject.GetTransform().SetLocalPosition({0, kPelvisHeight, 0});
  pelvisObject.SetLayer(PhysicsLayers::Ragdoll);
  pelvisObject.AddComponent<engine::SphereCollider>().SetRadius(kBodyRadius);
  auto& pelvis = pelvisObject.AddComponent<engine::Rigidbody>();
  pelvis.SetKinematic(true);
  return pelvis;
}

// A plain capsule body for ids the character library does not know; the pelvis carries it, so a
// knock-down throws it.
engine::MeshRenderer& AddCapsuleBody(engine::Scene& scene, engine::Rigidbody& pelvis, engine::Color color) {
  engine::GameObject& mesh = scene.CreateObject("Body Mesh", &pelvis.GetTransform());
  mesh.GetTransform().SetLocalPosition({0, kBodyHeight / 2 - kPelvisHeight, 0});
  mesh.GetTransform().SetLocalScale({2 * kBodyRadius, kBodyHeight / 2, 2 * kBodyRadius});
  return mesh.AddComponent<engine::MeshRenderer>(
      engine::Primitives::Capsule(), engine::Material::Create(engine::ShaderKind::Lit, color, "racer body"));
}

CharacterBase& BuildModel(engine::Scene& scene, engine::Transform& racer, const CharacterModelDefinition& def,
                          const std::vector<MoveAnimDefinition>& anims,
                          const std::shared_ptr<const engine::AnimatorController>& controller,
                          CharacterLibrary* library) {
  engine::GameObject* model = nullptr;
  engine::GameObject* inner = nullptr;
  engine::MeshRenderer* renderer = nullptr;
  engine::Rigidbody* limpPelvis = nullptr;
  const CharacterDefinition* look = library ? library->Find(def.characterId) : nullptr;
  if (look) {
    CharacterModel& built = library->Build(scene, *look, &racer, controller);
    model = &built.Owner();
    inner = built.InnerBody();
    renderer = built.BodyRenderer();
    // The visible body itself goes limp on a knock-down.
    limpPelvis = AddCharacterRagdoll(built, *look, PhysicsLayers::Ragdoll).Pelvis();
  } else {
    model = &scene.CreateObject("Character " + std::to_string(def.characterId), &racer);
    inner = &scene.CreateObject("Inner Body", &model->GetTransform());
    model->AddComponent<engine::Animator>().SetController(controller);
  }
  engine::CapsuleCollider* capsule = nullptr;
  engine::Rigidbody* body = nullptr;
  AddInnerBody(*inner, def.positionOffset, capsule, body);
  engine::Rigidbody& pelvis = limpPelvis ? *limpPelvis : AddPelvis(scene, *inner);
  if (!renderer) renderer = &AddCapsuleBody(scene, pelvis, def.color);
  model->AddComponent<RacerShadow>().follow = pelvis.Owner();

  std::vector<engine::Ref<Anims::AnimationBase>> moveAnims;
  for (const MoveAnimDefinition& a : anims) moveAnims.emplace_back(&AddMoveAnim(*model, a));
  auto& character = model->AddComponent<CharacterBase>();
  character.characterId = def.characterId;
  character.meshRenderer = renderer;
  auto& switcher = model->AddComponent<AnimController>();
  switcher.anims = std::move(moveAnims);
  switcher.pelvis = &pelvis;
  switcher.innerRigid = body;
  switcher.innerCapsule = capsule;
  character.animController = &switcher;
  return character;
}

}  // namespace

ActorControllerBase& BuildRacer(engine::Scene& scene, const RacerDefinition& def,
                                const std::vector<MoveAnimDefinition>& anims,
                                std::shared_ptr<const engine::AnimatorController> controller,
                                engine::Transform* parent, CharacterLibrary* library) {
  if (!controller) controller = AnimatorVocabulary::BuildMinimalController();
  // Racers run through one another and over the stage geometry: they meet obstacles and triggers.
  if (engine::PhysicsWorld* world = engine::PhysicsWorld::Current()) PhysicsLayers::Apply(*world);
  engine::GameObject& root = scene.CreateObject(def.name.empty() ? "Racer" : def.name, parent);
  root.SetActive(false);
  ActorControllerBase* racer = nullptr;
  if (def.player)
    racer = &root.AddComponent<PlayerController>();
  else if (def.plain)
    racer = def.makeController ? &def.makeController(root) : &root.AddComponent<ActorControllerBase>();
  else
    racer = &root.AddComponent<AI::AIController>();
  if (def.player) root.SetTag(std::string(Tags::Player));
  // The body flies only on a swing, where its grip and feet must meet the swing, the decks and the
  // decision zones but never another racer: the layer of a limp body does exactly that.
  root.SetLayer(PhysicsLayers::Ragdoll);
  auto& body = root.AddComponent<engine::Rigidbody>();
  body.SetKinematic(true);
  body.SetMass(kRacerMass);
  body.SetDrag(kRacerDrag);
  body.SetConstraints(engine::kFreezeRotation);
  racer->actorSpeed = def.actorSpeed;
  racer->playerData.name = def.name;
  racer->playerData.finishAnimationId = def.finishAnimationId;
  for (const CharacterModelDefinition& model : def.characters)
    racer->characters.emplace_back(&BuildModel(scene, root.GetTransform(), model, anims, controller, library));
  if (!def.characters.empty()) racer->playerData.characterTypeId = def.characters.front().characterId;
  root.SetActive(true);
  if (!def.characters.empty()) racer->SetCharacterType(def.characters.front().characterId);
  return *racer;
}

std::vector<ActorControllerBase*> BuildRacers(engine::Scene& scene, const RacerSceneDefinition& definition,
                                              std::shared_ptr<const engine::AnimatorController> controller,
                                              CharacterLibrary* library) {
  if (!controller) controller = AnimatorVocabulary::BuildMinimalController();
  std::unique_ptr<CharacterLibrary> own;
  if (!library && !definition.charactersDir.empty()) {
    own = std::make_unique<CharacterLibrary>(CharacterLibrary::Load(definition.charactersDir));
    library = own.get();
  }
  std::vector<ActorControllerBase*> racers;
  for (const RacerDefinition& racer : definition.racers)
    racers.push_back(&BuildRacer(scene, racer, definition.anims, controller, nullptr, library));
  return racers;
}
