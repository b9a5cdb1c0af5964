/*
 * Switches a tree of rigidbodies between an animated state, kinematic with colliders off, and a
 * simulated one. SetPelvis gathers the bodies and colliders, records the rest pose and starts out
 * animated. EnableRagdoll hands the bodies to physics, and DisableRagdoll takes them back and
 * restores the recorded pose. The references are checked at each use, so a bone that is gone is
 * skipped.
 */
#include "engine/ragdoll/ragdoll.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene.h"

namespace engine {

void Ragdoll::SetPelvis(Rigidbody* pelvis) {
  pelvis_ = pelvis;
  bones_.clear();
  colliders_.clear();
  // The old state is dropped before the null check, so a null pelvis leaves an empty, inactive
  // ragdoll.
  active_ = false;
  if (!pelvis) return;
  std::vector<Rigidbody*> bodies;
  std::vector<Collider*> colliders;
  pelvis->Owner().GetComponentsInChildren(bodies, true);
  pelvis->Owner().GetComponentsInChildren(colliders, true);
  for (Rigidbody* b : bodies) bones_.push_back({Ref<Rigidbody>(b), {}, {}});
  for (Collider* c : colliders) colliders_.emplace_back(c);
  RecordPose();
  SetAnimated();
}

Rigidbody* Ragdoll::Pelvis() const { return pelvis_.Get(); }

Rigidbody* Ragdoll::Body(int index) const {
  if (index < 0 || index >= BodyCount()) return nullptr;
  return bones_[static_cast<size_t>(index)].body.Get();
}

// The pose is kept relative to each bone's parent, so it can be restored wherever the character
// has moved since.
void Ragdoll::RecordPose() {
  for (Bone& bone : bones_)
    if (Rigidbody* b = bone.body.Get()) {
      bone.localPosition = b->GetTransform().LocalPosition();
      bone.localRotation = b->GetTransform().LocalRotation();
    }
}

// A call while already active skips the reset and adds only the new push, so repeated hits build
// on the current motion.
void Ragdoll::EnableRagdoll(Vec3 pelvisVelocityChange) {
  Rigidbody* pelvis = pelvis_.Get();
  if (!pelvis) {
    Log::Warning("ragdoll on \"{}\" has no pelvis: not enabled", Owner().Name());
    return;
  }
  if (!active_) {
    active_ = true;
    for (Bone& bone : bones_)
      if (Rigidbody* b = bone.body.Get()) {
        b->SetKinematic(false);
        b->SetVelocity(Vec3::Zero());
        b->SetAngularVelocity(Vec3::Zero());
        b->WakeUp();
      }
    for (Ref<Collider>& c : colliders_)
      if (c) c->SetEnabled(true);
  }
  // A non-finite push would poison the whole chain through its joints.
  if (std::isfinite(pelvisVelocityChange.x) && std::isfinite(pelvisVelocityChange.y) &&
      std::isfinite(pelvisVelocityChange.z))
    pelvis->AddForce(pelvisVelocityChange, ForceMode::VelocityChange);
  else
    Log::Warning("ragdoll on \"{}\": non-finite push ignored", Owner().Name());
}

void Ragdoll::DisableRagdoll() {
  SetAnimated();
  for (Bone& bone : bones_)
    if (Rigidbody* b = bone.body.Get()) {
      // Kinematic first: a kinematic body follows its transform, so the pose write carries it.
      b->GetTransform().SetLocalPosition(bone.localPosition);
      b->GetTransform().SetLocalRotation(bone.localRotation);
    }
}

void Ragdoll::SetAnimated() {
  active_ = false;
  for (Ref<Collider>& c : colliders_)
    if (c) c->SetEnabled(false);
  for (Bone& bone : bones_)
    if (Rigidbody* b = bone.body.Get()) {
      b->SetVelocity(Vec3::Zero());
      b->SetAngularVelocity(Vec3::Zero());
      b->SetKinematic(true);
    }
}

// Copied references still name the source's bodies and colliders, so they are mapped to the
// clone's. The recorded poses are plain values and stay as they are.
void Ragdoll::OnCloned(const CloneMap& map) {
  pelvis_ = map.Map(pelvis_);
  for (Bone& bone : bones_) bone.body = map.Map(bone.body);
  for (Ref<Collider>& c : colliders_) c = map.Map(c);
}

}  // namespace engine
