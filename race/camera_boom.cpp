#include "race/camera_boom.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/physics/physics_world.h"
#include "engine/physics/raycast_hit.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "levels/physics_layers.h"

namespace {

// Solid stage geometry pulls the camera in; obstacles move and are faded instead.
constexpr uint32_t kSolidLayers = (1u << PhysicsLayers::Scenery) | (1u << PhysicsLayers::Default);
constexpr uint32_t kObstacleLayers = 1u << PhysicsLayers::Obstacle;

}  // namespace

void CameraBoom::Place(engine::Camera& camera, engine::Vec3 track, engine::Vec3 body, float dt) {
  engine::Transform& boom = GetTransform();
  engine::Transform* rig = boom.Parent();
  if (!rig) return;
  if (InShot()) {
    ApplyShot(0.0f);  // the rig above may have moved since the shot's own step
    return;
  }
  bool first = reach_ < 0.0f;
  engine::Vec3 eye = rig->Position();
  engine::Quat rotation = rig->Rotation();
  engine::Vec3 right = rig->Right();

  // Sideways onto the player's lane (the rig follows the racer's root, the body runs beside it),
  // but never past a wall beside the track: a climber's body is against its wall.
  float wanted = engine::Dot(body - eye, right) - engine::Dot(track - eye, right);
  wanted = SideRoom(track, right, wanted);
  lane_ = first ? wanted : engine::Lerp(lane_, wanted, laneRate * dt);
  engine::Vec3 pivot = track + right * lane_;
  eye = eye + right * (lane_ + engine::Dot(track - eye, right));

  float tilt = Tilt(body, eye, rotation, camera.fieldOfView);
  tilt_ = first ? tilt : engine::Lerp(tilt_, tilt, tiltRate * dt);
  if (!tiltTurn_.valid || std::bit_cast<uint32_t>(tilt_) != std::bit_cast<uint32_t>(tiltTurn_.tilt))
    tiltTurn_ = {true, tilt_, engine::Quat::Euler(tilt_, 0.0f, 0.0f)};
  rotation = rotation * tiltTurn_.turn;

  engine::Vec3 arm = eye - pivot;
  float length = arm.Magnitude();
  if (length > 1e-4f) {
    engine::Vec3 direction = arm * (1.0f / length);
    engine::Vec3 up = engine::Cross(direction, right).Normalized();
    float clear = ClearDistance(pivot, direction, length, right, up);
    // In at once (never a frame inside the scenery), out gently once the way is clear.
    if (first || clear < reach_) reach_ = clear;
    else reach_ = std::min(clear, engine::Lerp(reach_, length, releaseRate * dt));
    eye = pivot + direction * std::min(reach_, length);
  }
  boom.SetPositionAndRotation(eye, rotation);
  AgeFades(dt);
}

float CameraBoom::SideRoom(engine::Vec3 track, engine::Vec3 right, float wanted) const {
  engine::PhysicsWorld* world = engine::PhysicsWorld::Current();
  if (!world || std::fabs(wanted) < 1e-3f) return wanted;
  engine::RaycastHit hit;
  float side = wanted > 0.0f ? 1.0f : -1.0f;
  float reach = std::fabs(wanted) + castRadius;
  if (!world->Raycast(track, right * side, hit, reach, kSolidLayers, engine::QueryTriggers::Ignore) ||
      SeeThrough(hit))
    return wanted;
  return side * std::max(0.0f, hit.distance - castRadius);
}

float CameraBoom::Tilt(engine::Vec3 focus, engine::Vec3 eye, engine::Quat rotation, float fov) const {
  engine::Vec3 v = rotation.Inverse() * (focus - eye);
  if (v.z <= 1e-3f) return 0.0f;
  // The band's pitches change only with the lens (a stage's field of view, eased in and then held).
  if (!(fov == band_.fov && bandLow == band_.low && bandHigh == band_.high)) {
    float halfTan = std::tan(0.5f * fov * engine::kDeg2Rad);
    band_ = {fov, bandLow, bandHigh, std::atan((bandLow - 0.5f) * 2.0f * halfTan) * engine::kRad2Deg,
             std::atan((bandHigh - 0.5f) * 2.0f * halfTan) * engine::kRad2Deg};
  }
  float angle = std::atan2(v.y, v.z) * engine::kRad2Deg;
  // Above the band: look up (a negative pitch); below it: look down.
  return std::clamp(angle, band_.lowPitch, band_.highPitch) - angle;
}

float CameraBoom::ClearDistance(engine::Vec3 pivot, engine::Vec3 direction, float length, engine::Vec3 right,
                                engine::Vec3 up) {
  engine::PhysicsWorld* world = engine::PhysicsWorld::Current();
  if (!world) return length;
  // A bundle of rays as wide as the lens: a single ray slips past an edge the near plane cuts.
  const engine::Vec3 offsets[] = {{0, 0, 0}, right * castRadius, right * -castRadius, up * castRadius,
                                  up * -castRadius};
  float clear = length;
  float reach = length + clearance;
  // One sweep of the whole bundle first: most frames nothing lies near the line, and then no ray
  // of it could hit anything either.
  const uint32_t near = world->LayersAlong(pivot, direction, reach, castRadius, kSolidLayers | kObstacleLayers,
                                           engine::QueryTriggers::Ignore);
  if (!near) return clear;
  for (const engine::Vec3& offset : offsets) {
    engine::Vec3 from = pivot + offset;
    // See-through scenery (a wall the player climbs behind) does not stop the camera; what lies
    // beyond it still may.
    float travelled = 0.0f;
    engine::RaycastHit hit;
    for (int pass = 0; pass < 3 && (near & kSolidLayers); ++pass) {
      if (!world->Raycast(from, direction, hit, reach - travelled, kSolidLayers, engine::QueryTriggers::Ignore)) break;
      if (!SeeThrough(hit)) {
        clear = std::min(clear, std::max(minDistance, travelled + hit.distance - clearance));
        break;
      }
      travelled += hit.distance + 0.01f;
      from = from + direction * (hit.distance + 0.01f);
    }
    if ((near & kObstacleLayers) &&
        world->Raycast(pivot + offset, direction, hit, reach, kObstacleLayers, engine::QueryTriggers::Ignore) &&
        hit.gameObject)
      FadeObjectOf(*hit.gameObject);
  }
  return clear;
}

bool CameraBoom::SeeThrough(const engine::RaycastHit& hit) {
  engine::MeshRenderer* renderer = hit.gameObject ? hit.gameObject->GetComponent<engine::MeshRenderer>() : nullptr;
  return renderer && renderer->SharedMaterial() && renderer->SharedMaterial()->Transparent();
}

void CameraBoom::FadeObjectOf(engine::GameObject& hit) {
  scratch_.clear();
  hit.GetComponentsInChildren(scratch_);
  for (engine::MeshRenderer* renderer : scratch_) Fade(*renderer);
}

void CameraBoom::Fade(engine::MeshRenderer& renderer) {
  for (Faded& f : faded_)
    if (f.renderer.Get() == &renderer) {
      f.hold = kFadeHold;
      return;
    }
  const std::shared_ptr<engine::Material>& original = renderer.SharedMaterial();
  if (!original || original->Transparent()) return;  // already see-through (a transparency point's)
  for (Faded& f : faded_) {
    if (f.renderer) continue;
    if (!f.original) ++fading_;  // an empty slot, not one whose renderer is gone
    f.renderer = &renderer;
    f.original = original;
    f.faded = FadedVariant(original);
    f.hold = kFadeHold;
    renderer.SetSharedMaterial(f.faded);
    return;
  }
}

void CameraBoom::AgeFades(float dt) {
  if (fading_ == 0) return;  // most frames nothing is faded
  for (Faded& f : faded_) {
    if (!f.original) continue;  // empty
    engine::MeshRenderer* renderer = f.renderer.Get();
    if (!renderer) {
      f = Faded{};
      --fading_;
      continue;
    }
    f.hold -= dt;
    if (f.hold > 0.0f) continue;
    // Someone else may have swapped the material meanwhile; theirs stays.
    if (renderer->SharedMaterial() == f.faded) renderer->SetSharedMaterial(f.original);
    f = Faded{};
    --fading_;
  }
}

const std::shared_ptr<engine::Material>& CameraBoom::FadedVariant(const std::shared_ptr<engine::Material>& original) {
  for (const Variant& v : variants_)
    if (v.original == original) return v.faded;
  // A level holds a handful of obstacle materials; each gets its see-through copy once.
  if (variants_.size() >= kMaxVariants) variants_.erase(variants_.begin());
  variants_.push_back({original, original->TransparentVariant(kFadedAlpha)});
  return variants_.back().faded;
}

void CameraBoom::StartShot(engine::Vec3 eye, engine::Vec3 target, float seconds) {
  engine::Transform& t = GetTransform();
  engine::Quat look = engine::Quat::LookRotation(target - t.Position());
  shot_ = Shot{t.Position(), eye, target, look.Inverse() * t.Rotation(), std::max(seconds, 1e-3f), 0.0f};
}

void CameraBoom::ApplyShot(float dt) {
  if (!InShot()) return;
  shot_.time = std::min(shot_.time + dt, shot_.seconds);
  float s = shot_.time / shot_.seconds;
  s = s * s * (3.0f - 2.0f * s);
  // Round the target about the vertical rather than straight through it: the bearing turns, the
  // height and the distance ease.
  engine::Vec3 from = shot_.fromEye - shot_.target, to = shot_.toEye - shot_.target;
  engine::Vec3 fromFlat{from.x, 0, from.z}, toFlat{to.x, 0, to.z};
  engine::Vec3 eye = shot_.toEye;
  float fromLength = fromFlat.Magnitude(), toLength = toFlat.Magnitude();
  if (fromLength > 1e-3f && toLength > 1e-3f) {
    float bearing = std::atan2(engine::Cross(fromFlat, toFlat).y, engine::Dot(fromFlat, toFlat)) * engine::kRad2Deg;
    engine::Vec3 flat = engine::Quat::Euler(0.0f, bearing * s, 0.0f) * (fromFlat * (1.0f / fromLength));
    eye = shot_.target + flat * engine::Lerp(fromLength, toLength, s) + engine::Vec3{0, engine::Lerp(from.y, to.y, s), 0};
  }
  // The lens keeps turning towards the target as the eye goes round it; only the starting
  // framing's offset from the target eases away. Easing the rotation itself from the start to the
  // end left it behind the eye, and the podium went out of the picture in mid-swing.
  engine::Quat look = engine::Quat::LookRotation(shot_.target - eye);
  engine::Transform& t = GetTransform();
  t.SetPosition(eye);
  t.SetRotation(look * engine::Slerp(shot_.fromOffset, engine::Quat::Identity(), std::min(1.0f, s * 1.5f)));
  AgeFades(dt);
}

void CameraBoom::Reset() {
  shot_ = Shot{};
  for (Faded& f : faded_) f.hold = 0.0f;
  AgeFades(0.0f);
  reach_ = -1.0f;
  lane_ = tilt_ = 0.0f;
  GetTransform().SetLocalPosition({0, 0, 0});
  GetTransform().SetLocalRotation(engine::Quat::Identity());
}

int CameraBoom::FadedCount() const {
  return static_cast<int>(std::count_if(faded_.begin(), faded_.end(), [](const Faded& f) { return f.renderer.Get(); }));
}

void CameraBoom::Awake() {
  // Room made up front, so that the first obstacles to cross the line allocate no more than
  // their see-through materials.
  variants_.reserve(kMaxVariants);
  scratch_.reserve(16);
}

void CameraBoom::OnDisable() { Reset(); }
