#include "characters/character_ragdoll.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/scene.h"
#include "characters/character_definition.h"
#include "characters/character_model.h"
#include "characters/character_pose.h"

using engine::Vec3;

namespace {

struct BoneLink {
  CharacterJoint joint;
  int parent;  // index of the parent body, -1 for the pelvis
  // The joint's limits in degrees: twist about the bone, swing forward and back, swing sideways.
  float twist, swing1, swing2;
};

// Limbs hang down from their joints in the rig, so every twist axis is -y and the first swing
// turns about x (forward and back). Knees and elbows bend far one way in the pose already; the
// limits are measured from the pose at the knock-down, so they stay moderate.
constexpr std::array<BoneLink, CharacterRagdoll::kBodyCount> kBones = {{
    {CharacterJoint::Pelvis, -1, 0, 0, 0},
    {CharacterJoint::Head, 0, 30, 35, 25},
    {CharacterJoint::UpperArmLeft, 0, 40, 80, 70},
    {CharacterJoint::LowerArmLeft, 2, 30, 90, 60},
    {CharacterJoint::UpperArmRight, 0, 40, 80, 70},
    {CharacterJoint::LowerArmRight, 4, 30, 90, 60},
    {CharacterJoint::UpperLegLeft, 0, 20, 60, 30},
    {CharacterJoint::LowerLegLeft, 6, 10, 60, 15},
    {CharacterJoint::UpperLegRight, 0, 20, 60, 30},
    {CharacterJoint::LowerLegRight, 8, 10, 60, 15},
}};

// Shares of the total mass: a heavy trunk keeps the limbs from flinging it about.
constexpr std::array<float, CharacterRagdoll::kBodyCount> kMassShare = {0.34f, 0.08f, 0.06f, 0.05f, 0.06f,
                                                                        0.05f, 0.1f,  0.08f, 0.1f,  0.08f};

// Collision boxes are a little smaller than the parts they stand for, so a body at rest shows
// its parts touching the ground rather than floating on their boxes.
constexpr float kShrink = 0.9f;
// No box thinner than this: thin boxes tunnel through decks at a knock-down's speeds.
constexpr float kMinExtent = 0.08f;

struct Shape {
  bool sphere;
  Vec3 size;  // box edges; sphere: x is the radius
  Vec3 center;
};

Vec3 AtLeast(Vec3 v) { return {std::max(v.x, kMinExtent), std::max(v.y, kMinExtent), std::max(v.z, kMinExtent)}; }

Shape ShapeOf(CharacterJoint joint, const CharacterDefinition& d) {
  float upperArm = d.armLength * 0.5f, upperLeg = d.legLength * 0.5f;
  switch (joint) {
    case CharacterJoint::Pelvis: return {false, AtLeast(d.body.size * kShrink), {0, d.bodyCenter, 0}};
    case CharacterJoint::Head: {
      float r = std::min({d.head.size.x, d.head.size.y, d.head.size.z}) * 0.5f * kShrink;
      return {true, {std::max(r, kMinExtent), 0, 0}, {0, d.head.size.y * 0.5f, 0}};
    }
    case CharacterJoint::UpperArmLeft:
    case CharacterJoint::UpperArmRight:
      return {false, AtLeast({d.armThickness, upperArm, d.armThickness}), {0, -upperArm * 0.5f, 0}};
    case CharacterJoint::LowerArmLeft:
    case CharacterJoint::LowerArmRight: {
      // The hand rides on the forearm.
      float length = upperArm + d.hand.size.y * 0.5f;
      return {false, AtLeast({d.armThickness, length, d.armThickness}), {0, -length * 0.5f, 0}};
    }
    case CharacterJoint::UpperLegLeft:
    case CharacterJoint::UpperLegRight:
      return {false, AtLeast({d.legThickness, upperLeg, d.legThickness}), {0, -upperLeg * 0.5f, 0}};
    default: {
      // The shin with its foot.
      float length = upperLeg + d.foot.size.y;
      return {false, AtLeast({d.legThickness, length, d.legThickness}), {0, -length * 0.5f, 0}};
    }
  }
}

engine::Collider& AddShape(engine::GameObject& o, const Shape& s) {
  engine::Collider* c = nullptr;
  if (s.sphere) {
    auto& sphere = o.AddComponent<engine::SphereCollider>();
    sphere.SetRadius(s.size.x);
    c = &sphere;
  } else {
    auto& box = o.AddComponent<engine::BoxCollider>();
    box.SetSize(s.size);
    c = &box;
  }
  c->SetCenter(s.center);
  return *c;
}

// Where a child joint sits in its parent body's space at rest. Arms and the head hang on the
// chest, which rests at the pelvis' origin unturned (Enable puts it there).
Vec3 RestInParent(const CharacterRig& rig, CharacterJoint joint) {
  Vec3 p = rig.restPosition[static_cast<size_t>(joint)];
  switch (joint) {
    case CharacterJoint::Head:
    case CharacterJoint::UpperArmLeft:
    case CharacterJoint::UpperArmRight: return rig.restPosition[static_cast<size_t>(CharacterJoint::Chest)] + p;
    default: return p;
  }
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

CharacterJoint CharacterRagdoll::BodyJoint(int index) {
  return index >= 0 && index < kBodyCount ? kBones[static_cast<size_t>(index)].joint : CharacterJoint::Count;
}

engine::Rigidbody* CharacterRagdoll::Body(int index) const {
  return index >= 0 && index < kBodyCount ? bones_[static_cast<size_t>(index)].body.Get() : nullptr;
}

engine::CharacterJoint* CharacterRagdoll::Joint(int index) const {
  return index >= 0 && index < kBodyCount ? bones_[static_cast<size_t>(index)].joint.Get() : nullptr;
}

void CharacterRagdoll::Enable(Vec3 pelvisVelocityChange) {
  engine::Rigidbody* pelvis = Pelvis();
  if (!pelvis) {
    engine::Log::Warning("ragdoll of \"{}\" has lost its bodies: not enabled", Owner().Name());
    return;
  }
  if (!active_) {
    active_ = true;
    if (CharacterPose* pose = pose_.Get()) pose->SetEnabled(false);
    // The trunk's box stands for the body part on the chest; a chest leaning in the pose would
    // show the body off its box.
    if (engine::GameObject* chest = chest_.Get()) chest->GetTransform().SetLocalRotation(engine::Quat::Identity());
    SetPhysics(true);
  }
  if (Finite(pelvisVelocityChange))
    pelvis->AddForce(pelvisVelocityChange, engine::ForceMode::VelocityChange);
  else
    engine::Log::Warning("ragdoll of \"{}\": non-finite push ignored", Owner().Name());
}

void CharacterRagdoll::Disable() {
  bool was = active_;
  active_ = false;
  SetPhysics(false);
  if (!was) return;
  // The world wrote each bone's pose; the joints' small gaps must not stay in the rig.
  for (Bone& bone : bones_)
    if (engine::Rigidbody* b = bone.body.Get()) b->GetTransform().SetLocalPosition(bone.restPosition);
  if (CharacterPose* pose = pose_.Get()) pose->SetEnabled(true);
}

void CharacterRagdoll::SetPhysics(bool on) {
  for (Bone& bone : bones_) {
    engine::Rigidbody* b = bone.body.Get();
    if (!b) continue;
    if (on) {
      b->SetEnabled(true);
      b->SetVelocity(Vec3::Zero());
      b->SetAngularVelocity(Vec3::Zero());
    } else {
      b->SetEnabled(false);
    }
    if (engine::Collider* c = bone.collider.Get()) c->SetEnabled(on);
  }
  // Joints last: each is built once both its bodies are in the world, from the pose they hold.
  for (Bone& bone : bones_)
    if (engine::CharacterJoint* j = bone.joint.Get()) j->SetEnabled(on);
}

void CharacterRagdoll::OnCloned(const engine::CloneMap& map) {
  for (Bone& bone : bones_) {
    bone.body = map.Map(bone.body);
    bone.collider = map.Map(bone.collider);
    bone.joint = map.Map(bone.joint);
  }
  pose_ = map.Map(pose_);
  chest_ = map.Map(chest_);
}

CharacterRagdoll& AddCharacterRagdoll(CharacterModel& model, const CharacterDefinition& definition, int layer,
                                      float mass) {
  auto& ragdoll = model.Owner().AddComponent<CharacterRagdoll>();
  ragdoll.pose_ = model.GetComponent<CharacterPose>();
  ragdoll.chest_ = model.JointObject(CharacterJoint::Chest);
  const CharacterRig& rig = model.Rig();
  float total = mass > 0.0f && std::isfinite(mass) ? mass : 10.0f;
  for (size_t i = 0; i < kBones.size(); ++i) {
    const BoneLink& link = kBones[i];
    engine::GameObject* o = model.JointObject(link.joint);
    if (!o) continue;
    CharacterRagdoll::Bone& bone = ragdoll.bones_[i];
    bone.restPosition = rig.restPosition[static_cast<size_t>(link.joint)];
    o->SetLayer(layer);
    bone.collider = &AddShape(*o, ShapeOf(link.joint, definition));
    auto& body = o->AddComponent<engine::Rigidbody>();
    body.SetMass(total * kMassShare[i]);
    // Damping that lets a fallen body settle instead of rocking until the respawn.
    body.SetDrag(0.1f);
    body.SetAngularDrag(0.8f);
    bone.body = &body;
    if (link.parent >= 0) {
      engine::Rigidbody* parent = ragdoll.bones_[static_cast<size_t>(link.parent)].body.Get();
      auto& joint = o->AddComponent<engine::CharacterJoint>();
      joint.SetConnectedBody(parent);
      joint.SetConnectedAnchor(RestInParent(rig, link.joint));
      joint.SetAxis({0, -1, 0});
      joint.SetSwingAxis({1, 0, 0});
      joint.SetTwistLimits(-link.twist, link.twist);
      joint.SetSwingLimits(link.swing1, link.swing2);
      bone.joint = &joint;
    }
  }
  ragdoll.SetPhysics(false);
  // Memory for the bodies and joints a knock-down switches on, so that it allocates nothing then.
  if (engine::PhysicsWorld* world = engine::PhysicsWorld::Current())
    world->ReserveMemory(CharacterRagdoll::kBodyCount, CharacterRagdoll::kBodyCount - 1);
  return ragdoll;
}
