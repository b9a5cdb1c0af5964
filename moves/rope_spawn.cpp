/*
 * Builds a rope as a chain of jointed rigid bodies and keeps it swinging while racers are about.
 * AttachAll puts the component on the marked objects of a stage, Spawn builds the chain, and
 * FixedUpdate then supplies its gravity, its sideways pushes and the pull of whoever holds its
 * end. Hold and Release, called by the rope move, keep the list of grips. When no racer is near
 * and the chain has been slow for long enough, its bodies are switched off until one approaches.
 */
#include "moves/rope_spawn.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/log.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "levels/level_manager.h"
#include "levels/physics_layers.h"
#include "levels/stage_marker.h"
#include "levels/stage_script.h"
#include "moves/move_host.h"
#include "moves/rope_anim.h"

namespace Anims {

namespace {
constexpr float kRopeGravity = 9.81f;
constexpr float kPushPerUnit = 12.0f;
constexpr float kDragStep = 0.025f;
constexpr const char* kAnchorName = "Rope Anchor";
constexpr const char* kEndName = "Rope End";
constexpr const char* kPreviewName = "Rope Preview";

engine::GameObject* Child(engine::GameObject& object, const char* name) {
  engine::Transform* t = object.GetTransform().Find(name);
  return t ? &t->Owner() : nullptr;
}
}  // namespace

void RopeSpawn::AttachAll(engine::GameObject& root) {
  std::vector<StageMarker*> markers;
  root.GetComponentsInChildren<StageMarker>(markers, true);
  for (StageMarker* marker : markers) {
    if (marker->type != kMarker) continue;
    engine::GameObject& object = marker->Owner();
    // A second pass over the same objects adds no second rope.
    if (object.GetComponent<RopeSpawn>()) continue;
    engine::GameObject* anchor = Child(object, kAnchorName);
    engine::GameObject* end = Child(object, kEndName);
    float scale = marker->Number("segmentScale", 0.25f);
    // Written as a negated comparison so that a scale that is not a number is refused too.
    if (!anchor || !end || !(scale > 0.0f)) {
      engine::Log::Warning("Stage \"{}\": field \"marker\" of \"{}\": a rope needs children \"{}\" and \"{}\" and a "
                           "segmentScale above 0; no rope is built",
                           root.Name(), object.Name(), kAnchorName, kEndName);
      continue;
    }
    auto& rope = object.AddComponent<RopeSpawn>();
    rope.startPosition = anchor;
    rope.ropeFinishPosition = end;
    rope.segmentScale = scale;
    rope.segmentRadius = marker->Number("segmentRadius", rope.segmentRadius);
    rope.segmentDrag = marker->Number("segmentDrag", rope.segmentDrag);
    rope.preview = Child(object, kPreviewName);
  }
}

void RopeSpawn::Start() { Spawn(); }

void RopeSpawn::OnCloned(const engine::CloneMap& map) {
  startPosition = map.Map(startPosition);
  ropeFinishPosition = map.Map(ropeFinishPosition);
  preview = map.Map(preview);
  // The lists still refer to the original's segments, holders and stages, so they are emptied;
  // Spawn and FindPlace fill them for the copy.
  rigids.clear();
  _holders.clear();
  _stages.clear();
  _placeKnown = _inLevel = _resting = _freshPush = false;
  _stillFor = 0.0f;
}

void RopeSpawn::OnDestroy() { _holders.clear(); }

// Index of the first segment whose drag is reduced: the last 30% of the chain, but no more than
// seven segments. With 15 segments it is 10 (10.5 cut down), so five are eased; with 30, where 30%
// would be nine, it is 23.
int RopeSpawn::FirstFreeSegment(int count) {
  return 0.3f * static_cast<float>(count) > 7.0f ? count - 7 : static_cast<int>(0.7f * static_cast<float>(count));
}

void RopeSpawn::DestroySegments() {
  for (const auto& ref : rigids)
    if (engine::Rigidbody* body = ref.Get()) GetScene().Destroy(body->Owner());
  rigids.clear();
}

engine::Rigidbody& RopeSpawn::BuildSegment(int index, engine::Vec3 position, engine::Rigidbody* above) {
  engine::GameObject& o = GetScene().CreateObject("Rope Segment " + std::to_string(index), &GetTransform());
  o.SetLayer(PhysicsLayers::Rope);
  o.GetTransform().SetPosition(position);
  // The capsule is 2 high and 0.5 in radius before scaling, so under an unscaled parent a segment
  // is twice segmentScale long and segmentRadius thick from its axis. A scale of 0.25 gives a
  // length of 0.5.
  o.GetTransform().SetLocalScale({2 * segmentRadius, segmentScale, 2 * segmentRadius});
  o.AddComponent<engine::MeshRenderer>(engine::Primitives::Cylinder(), _material);
  auto& capsule = o.AddComponent<engine::CapsuleCollider>();
  capsule.SetRadius(0.5f);
  capsule.SetHeight(2.0f);
  auto& body = o.AddComponent<engine::Rigidbody>();
  body.SetMass(segmentMass);
  body.SetDrag(segmentDrag);
  // Every segment is held still while the chain is put together; Spawn frees all but the first
  // once the joints exist.
  body.SetKinematic(true);
  // Slim links that hardly spin: the gyroscopic torque changes nothing one can see.
  body.SetGyroscopicForces(false);
  if (above) {
    auto& joint = o.AddComponent<engine::CharacterJoint>();
    joint.SetAnchor({0, 1, 0});  // the top of the segment, where the one above ends
    joint.SetAxis({0, 1, 0});
    joint.SetSwingAxis({1, 0, 0});
    joint.SetSwingLimits(60.0f, 60.0f);
    joint.SetSolverIterations(kJointPasses);
    joint.SetAnchorErrorCorrection(1.0f);
    joint.SetConnectedBody(above);
  }
  return body;
}

void RopeSpawn::Spawn() {
  // Spawning again replaces the old chain instead of adding to it.
  DestroySegments();
  engine::GameObject* anchor = startPosition.Get();
  engine::GameObject* end = ropeFinishPosition.Get();
  if (!anchor || !end || !(segmentScale > 0.0f)) return;
  // The segments touch the scenery but neither each other nor the racers, who hold and pass them.
  if (engine::PhysicsWorld* world = engine::PhysicsWorld::Current()) PhysicsLayers::Apply(*world);
  if (!_material) {
    engine::MeshRenderer* look = preview ? preview->GetComponent<engine::MeshRenderer>() : nullptr;
    _material = look && look->SharedMaterial()
                    ? look->SharedMaterial()
                    : engine::Material::Create(engine::ShaderKind::Lit, engine::Color::FromBytes(220, 160, 95), "rope");
  }
  engine::Vec3 top = anchor->GetTransform().Position();
  // Half the distance, because each segment covers twice segmentScale. Ends 6 apart with a scale
  // of 0.25 give 3 / 0.25 + 1 = 13 segments, their centres 0.5 apart from the anchor down to 6
  // below it.
  ropeDistance = 0.5f * (end->GetTransform().Position() - top).Magnitude();
  int n = static_cast<int>(ropeDistance / segmentScale) + 1;
  engine::Rigidbody* above = nullptr;
  for (int i = 0; i < n; ++i) {
    engine::Vec3 at = top - engine::Vec3::Up() * (segmentScale * 2.0f * static_cast<float>(i));
    engine::Rigidbody& body = BuildSegment(i, at, above);
    rigids.emplace_back(&body);
    above = &body;
  }
  // Segment 0 stays kinematic and so carries the whole rope. The others take no gravity from the
  // world because FixedUpdate adds the rope's own; with both they would be pulled down twice.
  for (size_t i = 1; i < rigids.size(); ++i) {
    rigids[i]->SetKinematic(false);
    rigids[i]->SetUseGravity(false);
  }
  if (engine::GameObject* p = preview.Get()) p->SetActive(false);
  // Room for the segments' bodies and joints, so that switching them on again after a rest
  // allocates nothing.
  if (engine::PhysicsWorld* world = engine::PhysicsWorld::Current()) world->ReserveMemory(n, n - 1);
  _holders.reserve(8);
  _resting = false;
  _stillFor = 0.0f;
  // Built hanging straight: with nobody near it rests at its first step, and the push waits
  // for the first racer to come near.
  if (Wanted()) {
    AddForceToRope();
  } else {
    _stillFor = kStillSeconds;
  }
  // Works on the drag BuildSegment has just set, so the reductions do not add up over repeated
  // spawns.
  SetRopeDrags();
}

void RopeSpawn::AddForceToRope() {
  if (rigids.empty() || !rigids.back()) return;
  // Pushes only the lowest segment, harder for a longer rope: a ropeDistance of 3 gives a force of
  // 36.
  rigids.back()->AddForce(engine::Vec3::Right() * (ropeDistance * kPushPerUnit));
  forceTime = engine::Time::GameTime();
  _freshPush = true;
}

// Eases the drag towards the free end so that it swings more readily. In a chain of 13, segments 9
// to 12 are changed: segment 9 loses 0.225 and segment 12 loses 0.3, never going below zero.
void RopeSpawn::SetRopeDrags() {
  int n = static_cast<int>(rigids.size());
  for (int i = FirstFreeSegment(n); i < n; ++i)
    if (engine::Rigidbody* body = rigids[static_cast<size_t>(i)].Get())
      body->SetDrag(std::max(0.0f, body->Drag() - kDragStep * static_cast<float>(i)));
}

void RopeSpawn::FindPlace() {
  // Set before the early returns, so a failed search is not repeated at every step.
  _placeKnown = true;
  _inLevel = false;
  _stages.clear();
  LevelManager* levels = LevelManager::Instance.Get();
  const StageScript* own = GetComponentInParent<StageScript>();
  if (!levels || !own) return;
  float at = 0.0f;
  for (int i = 0; i < levels->StageCountPlaced(); ++i) {
    StageScript* stage = levels->GetStage(i);
    if (!stage) continue;
    // Stages are listed up to and including the rope's own; a racer on a later one finds no match
    // in Wanted and does not keep the rope awake. With stages of 40 and 30 before it, a rope's
    // stage of 20 runs from 70 to 90.
    _stages.push_back({stage, at});
    float length = stage->StageLength();
    if (stage == own) {
      _inLevel = true;
      _stageStart = at;
      _stageEnd = at + length;
      return;
    }
    at += length;
  }
  _stages.clear();  // a stage that is not the level's: the rope never rests
}

bool RopeSpawn::Wanted() {
  if (!_placeKnown) FindPlace();
  // A rope without a known place in the level counts as wanted all the time, as does one that is
  // held.
  if (!_inLevel || !_holders.empty()) return true;
  for (const RopeAnim* rider : RopeAnim::Enabled()) {
    const MoveHost* host = rider->Control();
    const StageScript* stage = host ? host->MoveStage() : nullptr;
    if (!stage) continue;
    for (const StageStart& s : _stages)
      if (s.stage == stage) {
        // Turns the racer's distance in its stage into one along the level: 15 into a stage that
        // starts at 40 is 55.
        float d = s.distance + host->CurrentDistanceInStage();
        if (d >= _stageStart - kWakeDistance && d <= _stageEnd) return true;
        break;
      }
  }
  return false;
}

// Kinematic segments are passed over: the top one and a held end do not swing freely, so their
// speed says nothing about rest.
bool RopeSpawn::Slow() const {
  for (const auto& ref : rigids)
    if (const engine::Rigidbody* body = ref.Get(); body && !body->IsKinematic() && body->Velocity().SqrMagnitude() > kRestSpeed * kRestSpeed)
      return false;
  return true;
}

void RopeSpawn::Rest() {
  for (const auto& ref : rigids)
    if (engine::Rigidbody* body = ref.Get()) body->SetEnabled(false);
  _resting = true;
  _stillFor = 0.0f;
}

void RopeSpawn::Wake() {
  for (const auto& ref : rigids)
    if (engine::Rigidbody* body = ref.Get()) body->SetEnabled(true);
  _resting = false;
  // The push comes after the bodies are on again, so the rope is already swaying as the racer
  // approaches.
  AddForceToRope();
}

void RopeSpawn::FixedUpdate() {
  if (rigids.empty()) return;
  // A push given since the last step has not acted yet: the rope cannot be still.
  bool pushPending = std::exchange(_freshPush, false);
  bool wanted = Wanted();
  if (_resting) {
    if (!wanted) return;
    Wake();
  } else if (wanted || pushPending || !Slow()) {
    // Only an unbroken calm counts: one fast, pushed or wanted step starts the time again.
    _stillFor = 0.0f;
  } else if ((_stillFor += engine::Time::FixedDeltaTime()) >= kStillSeconds) {
    Rest();
    return;
  }
  // The force is scaled by mass, so each segment gets the same downward acceleration.
  for (const auto& ref : rigids)
    if (engine::Rigidbody* body = ref.Get()) body->AddForce(engine::Vec3::Down() * (kRopeGravity * body->Mass()));
  // The sway is for those who are near; a rope left alone calms down and rests.
  if (wanted && engine::Time::GameTime() - forceTime > kPushInterval) AddForceToRope();
  // A single segment is the fixed top itself and must not be moved by hands.
  if (rigids.size() < 2 || !rigids.back()) return;
  engine::Rigidbody& last = *rigids.back();
  if (const engine::Transform* hands = Holder()) {
    // A held end goes where the hands go, swept over the step, so the chain follows smoothly.
    if (!last.IsKinematic()) last.SetKinematic(true);
    // The position is the segment's centre, so it goes segmentScale, half a length, below the
    // hands and its upper end meets them.
    last.MovePosition(hands->Position() - engine::Vec3::Up() * segmentScale);
  } else if (last.IsKinematic()) {
    // Nobody holds the end any more, so it goes back to swinging with the chain.
    last.SetKinematic(false);
  }
}

void RopeSpawn::Hold(const engine::Transform& hands, bool player) {
  // Any earlier grip of the same hands goes first, so they are listed once and count as the
  // newest. The address is kept, so hands must be released before they are destroyed.
  Release(hands);
  _holders.push_back({&hands, player});
}

void RopeSpawn::Release(const engine::Transform& hands) {
  std::erase_if(_holders, [&](const Grip& g) { return g.hands == &hands; });
}

// The player's grip wins over the others, whatever the order: if the player takes hold and a rival
// follows, the end stays with the player. Without a player the newest grip decides.
const engine::Transform* RopeSpawn::Holder() const {
  for (auto it = _holders.rbegin(); it != _holders.rend(); ++it)
    if (it->player) return it->hands;
  return _holders.empty() ? nullptr : _holders.back().hands;
}

}  // namespace Anims
