/*
 * Turns authored stage data into running components. Attach goes over one object tree in two
 * passes: each StageAnimation becomes an AnimationScript, then each StageMarker is dispatched by
 * its type string to the function that adds and wires its behaviour. The second pass looks up
 * scripts made by the first, so the order matters. Objects that already carry the component are
 * passed over, which lets the same tree go through twice without doubling anything. AttachAll runs
 * Attach over a whole template set, and AddSceneObjects separately builds the explosion manager.
 */
#include "obstacles/obstacle_assembly.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "levels/stage_animation.h"
#include "levels/stage_marker.h"
#include "levels/stage_script.h"
#include "levels/stage_tags.h"
#include "obstacles/animation_script.h"
#include "obstacles/cannon_reflect.h"
#include "obstacles/cannon_script.h"
#include "obstacles/explosion_manager.h"
#include "obstacles/falling_road_script.h"
#include "obstacles/hammer_effect_script.h"
#include "obstacles/level_end_particle_script.h"
#include "obstacles/obstacle_effects.h"
#include "obstacles/obstacle_transparency_check_point.h"

namespace {

// Copies the authored track field by field. The stored animationType is cast straight to the enum,
// so both numberings must stay in step. A null target is kept in the track; AttachHammerEffect
// tests for it.
AnimationData TrackFrom(const StageAnimationTrackDef& def, engine::GameObject* target) {
  AnimationData track;
  track.transform = target;
  track.animationType = static_cast<AnimationType>(def.animationType);
  track.startValue = def.startValue;
  track.destValue = def.destValue;
  track.timeOffset = def.timeOffset;
  track.delayOnStart = def.delayOnStart;
  track.delayOnFinish = def.delayOnFinish;
  track.incremental = def.incremental;
  track.useDestValueAsDelta = def.useDestValueAsDelta;
  track.localSpace = def.localSpace;
  track.constraints = {def.doNotAnimateX, def.doNotAnimateY, def.doNotAnimateZ};
  return track;
}

// An AnimationScript already on the object wins over the authored definition, and its tracks are
// not added a second time.
void AttachAnimation(const StageAnimation& authored) {
  engine::GameObject& o = authored.Owner();
  if (o.GetComponent<AnimationScript>()) return;
  const StageAnimationDef& def = authored.definition;
  auto& script = o.AddComponent<AnimationScript>();
  script.loopType = static_cast<LoopType>(def.loopType);
  script.speedFactor = def.speedFactor;
  script.animatePhysics = def.animatePhysics;
  script.autoStart = def.autoStart;
  // An empty authored curve leaves the script with the curve it was constructed with.
  if (!def.curve.empty()) script.animationCurve = engine::AnimationCurve(std::span<const engine::Keyframe>(def.curve));
  // Tracks and targets are paired by index. With 3 tracks and 2 targets the last track gets a null
  // target instead of being dropped, so track indices stay as authored, which AttachHammerEffect
  // relies on to find strike points.
  for (size_t i = 0; i < def.tracks.size(); ++i)
    script.animations.push_back(TrackFrom(def.tracks[i], i < authored.targets.size() ? authored.targets[i].Get() : nullptr));
}

// A ball of a tonne: the cannon's downward push of 9800 N is its weight once fired (the body
// itself ignores gravity, so a ball waits in the muzzle until its first shot). Its hops then clear
// the far rail and the ball drops into the water instead of lying in a lane.
constexpr float kBallMass = 1000.0f;
constexpr uint32_t kBallFreeze = engine::kFreezeRotation;  // the ball keeps facing across the track
// Default local height of the crack marks. Wave rings go 0.01 higher (0.03 against 0.02), so the
// two sprites do not share a plane.
constexpr float kDeckHeight = 0.02f;
constexpr float kCrackSize = 1.6f;
constexpr float kWaveSize = 1.4f;
constexpr int kReservedBursts = 3;  // three racers knocked down at once

// Finds the balls by their sphere colliders among the direct children and gives each a body, a
// CannonReflect and a crack sprite. balls and crackSprites are filled in the same pass, so one
// index means the same ball in both. A cannon without an AnimationScript is still built, with a
// warning.
void AttachCannon(StageMarker& marker) {
  engine::GameObject& o = marker.Owner();
  auto& cannon = o.AddComponent<CannonScript>();
  cannon.cannonAnimation = o.GetComponent<AnimationScript>();
  if (!cannon.cannonAnimation) engine::Log::Warning("CannonScript on \"{}\": no animation fires it", o.Name());
  // Collected before anything is added: AddDeckSprite creates new children under this same object,
  // which would change the child list during the walk.
  std::vector<engine::GameObject*> balls;
  for (engine::Transform* child : o.GetTransform().Children())
    if (child->Owner().GetComponent<engine::SphereCollider>()) balls.push_back(&child->Owner());
  int n = 0;
  for (engine::GameObject* ball : balls) {
    // Without friction a ball pressed onto the deck slides on across it between hops.
    if (auto* sphere = ball->GetComponent<engine::SphereCollider>()) sphere->SetFriction(0.0f);
    auto& body = ball->AddComponent<engine::Rigidbody>();
    body.SetMass(kBallMass);
    body.SetUseGravity(false);
    body.SetContinuousCollision(true);
    body.SetConstraints(kBallFreeze);
    ball->AddComponent<CannonReflect>();
    cannon.balls.emplace_back(ball);
    // The crack takes x and z from the ball's resting place and its height from the deck.
    engine::Vec3 at = ball->GetTransform().LocalPosition();
    std::string name = "Crack " + std::to_string(n++);
    cannon.crackSprites.emplace_back(
        &ObstacleEffects::AddDeckSprite(o, name.c_str(), {at.x, kDeckHeight, at.z}, ObstacleEffects::CrackTexture(), kCrackSize));
  }
}

// Each hammer strikes where its marker says (strikePoints, x y z per track in the node's frame),
// or on the deck below its pivot.
void AttachHammerEffect(StageMarker& marker) {
  engine::GameObject& o = marker.Owner();
  auto* animation = o.GetComponent<AnimationScript>();
  if (!animation) {
    engine::Log::Warning("HammerEffectScript on \"{}\": no hammer animation on the object", o.Name());
    return;
  }
  auto& effect = o.AddComponent<HammerEffectScript>();
  const std::vector<float>* points = marker.Find("strikePoints");
  // One wave and one crack are made per track, even where the pivot is missing, so sprite index i
  // belongs to track i.
  for (size_t i = 0; i < animation->animations.size(); ++i) {
    engine::GameObject* pivot = animation->animations[i].transform.Get();
    engine::Vec3 at = pivot ? pivot->GetTransform().LocalPosition() : engine::Vec3{};
    at.y = kDeckHeight;
    // Track i needs floats 3i to 3i + 2, so with 6 floats track 1 reads indices 3, 4 and 5. With
    // only 5 floats, track 1 falls back to its pivot's x and z at deck height.
    if (points && points->size() >= 3 * (i + 1)) at = {(*points)[3 * i], (*points)[3 * i + 1], (*points)[3 * i + 2]};
    std::string wave = "Wave " + std::to_string(i), crack = "Strike Crack " + std::to_string(i);
    effect.waveSprites.emplace_back(&ObstacleEffects::AddDeckSprite(o, wave.c_str(), at + engine::Vec3{0, 0.01f, 0},
                                                                    ObstacleEffects::WaveTexture(), kWaveSize));
    effect.crackSprites.emplace_back(
        &ObstacleEffects::AddDeckSprite(o, crack.c_str(), at, ObstacleEffects::CrackTexture(), kCrackSize));
  }
}

// Both materials are fixed here, at attach time: the renderer's present one becomes the opaque
// state, and the see-through one is derived from it. That is why a renderer without a material is
// turned away first.
void AttachTransparency(StageMarker& marker) {
  engine::GameObject* target = marker.target.Get();
  auto* renderer = target ? target->GetComponent<engine::MeshRenderer>() : nullptr;
  if (!renderer || !renderer->SharedMaterial()) {
    engine::Log::Warning("ObstacleTransparencyCheckPoint on \"{}\": its target has no renderer to swap", marker.Owner().Name());
    return;
  }
  auto& point = marker.Owner().AddComponent<ObstacleTransparencyCheckPoint>();
  point.meshRenderer = renderer;
  point.defaultMaterial = renderer->SharedMaterial();
  point.transparentMaterial = point.defaultMaterial->TransparentVariant(marker.Number("alpha", 0.35f));
}

// The finish's burst: the particle object's marker gives its size (burst).
void AttachLevelEndParticle(StageMarker& marker) {
  engine::GameObject* target = marker.target.Get();
  if (!target) return;
  auto* particles = target->GetComponent<engine::ParticleSystem>();
  // A particle system already on the target keeps its own settings; the values below apply only to
  // one made here.
  if (!particles) {
    engine::ParticleSettings settings;
    StageMarker* own = FindMarker(*target, "ParticleSystem");
    // The size comes from the target's own ParticleSystem marker, not from the marker being
    // attached; without it the burst is 60. The cast drops fractions, so 45.7 gives 45.
    settings.burstCount = static_cast<int>(own ? own->Number("burst", 60.0f) : 60.0f);
    settings.loop = false;
    settings.playOnAwake = false;
    settings.duration = 1.5f;
    settings.emissionRate = 30.0f;
    settings.startSpeed = 6.0f;
    settings.startSize = 0.25f;
    settings.coneAngle = 40.0f;
    settings.startColor = {1.0f, 0.85f, 0.3f, 1.0f};
    settings.endColor = {1.0f, 0.3f, 0.6f, 0.0f};
    particles = &target->AddComponent<engine::ParticleSystem>(settings);
  }
  auto& script = marker.Owner().AddComponent<LevelEndParticleScript>();
  script.particleObject = particles;
}

// Marker types not listed here are passed over without a message. ParticleSystem is one of them:
// AttachLevelEndParticle reads it from its target instead.
void AttachMarker(StageMarker& marker) {
  const std::string& type = marker.type;
  if (type == "FallingRoadScript") {
    if (!marker.Owner().GetComponent<FallingRoadScript>()) marker.Owner().AddComponent<FallingRoadScript>();
  } else if (type == "CannonScript") {
    if (!marker.Owner().GetComponent<CannonScript>()) AttachCannon(marker);
  } else if (type == "HammerEffectScript") {
    if (!marker.Owner().GetComponent<HammerEffectScript>()) AttachHammerEffect(marker);
  } else if (type == "ObstacleTransparencyCheckPoint") {
    if (!marker.Owner().GetComponent<ObstacleTransparencyCheckPoint>()) AttachTransparency(marker);
  } else if (type == kLevelEndParticleMarker) {
    if (!marker.Owner().GetComponent<LevelEndParticleScript>()) AttachLevelEndParticle(marker);
  }
}

// An empty reference is skipped, so a template set may leave stages out.
void AttachStage(const engine::Ref<StageScript>& stage) {
  if (StageScript* s = stage.Get()) ObstacleAssembly::Attach(s->Owner());
}

}  // namespace

namespace ObstacleAssembly {

// Each list is gathered in full before its entries are attached, because attaching adds components
// and child objects to the tree being searched.
void Attach(engine::GameObject& stageRoot) {
  std::vector<StageAnimation*> animations;
  stageRoot.GetComponentsInChildren<StageAnimation>(animations, true);
  for (StageAnimation* animation : animations) AttachAnimation(*animation);
  // The behaviours read the animations above, so they come second.
  std::vector<StageMarker*> markers;
  stageRoot.GetComponentsInChildren<StageMarker>(markers, true);
  for (StageMarker* marker : markers) AttachMarker(*marker);
}

void AddSceneObjects(engine::Scene& scene) {
  engine::GameObject& root = scene.CreateObject("ExplosionManager");
  engine::GameObject& prefab = ObstacleEffects::AddExplosionPrefab(root);
  root.SetActive(false);  // the template is set before the manager wakes
  auto& manager = root.AddComponent<ToolScripts::Explosion3D::ExplosionManager>();
  manager.explosionPrefab = prefab;
  // The prefab was switched off on its own, so waking the root does not show it.
  root.SetActive(true);
  // Room for the bursts of a busy race, made while the game loads rather than at a knock-down.
  manager.Reserve(kReservedBursts);
}

void AttachAll(const StageTemplateSet& templates) {
  AttachStage(templates.startStage);
  AttachStage(templates.finishStage);
  AttachStage(templates.bonusFinalStage);
  for (const auto& stage : templates.stages) AttachStage(stage);
  for (const auto& stage : templates.funStages) AttachStage(stage);
  for (const auto& stage : templates.bonusStages) AttachStage(stage);
}

}  // namespace ObstacleAssembly
