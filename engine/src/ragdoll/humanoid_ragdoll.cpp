/*
 * Builds a humanoid ragdoll from a constant bone table, making one game object per row with a
 * collider, a rigidbody and, below the root, a joint to the parent bone. The table is walked once
 * in order, and the bodies made so far are what later rows attach to, so a parent row must stand
 * before its children. At the end the Ragdoll component on the given object receives the pelvis
 * body and gathers the other bodies and the colliders from the hierarchy.
 */
#include "engine/ragdoll/humanoid_ragdoll.h"

#include <string>

#include "engine/physics/box_collider.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/scene.h"

namespace engine {
namespace {

// The proportions at scale 1. Bones that are not joined keep a gap between their shapes, so that
// nothing starts interpenetrated (joined pairs do not collide with each other).
enum class Shape { Box, Sphere };

struct BoneDef {
  const char* name;
  int parent;     // index in kBones, -1 for the pelvis
  Vec3 position;  // in the parent bone's space
  Shape shape;
  // Box: the edge lengths. Sphere: x = the radius.
  Vec3 size;
  // The offset of the shape from the bone's origin, which doubles as the joint's place. The left
  // upper arm is 0.26 long and centred at -0.13, so it spans 0 to -0.26, where the lower arm
  // begins.
  Vec3 center;
  // A relative weight: it is divided by the sum of all rows, so the column need not add up to 1.
  float massShare;
  // The joint to the parent: twist axis along the bone, swing axis, limits in degrees.
  Vec3 twistAxis, swingAxis;
  float twist, swing1, swing2;
};

// Row numbers serve as parent indices, so inserting or moving a row means renumbering them. The
// leg chain 0.52 - 0.06 - 0.23 - 0.23 = 0 puts the soles at the parent object's origin.
constexpr BoneDef kBones[] = {
    {"Pelvis", -1, {0, 0.52f, 0}, Shape::Box, {0.34f, 0.24f, 0.24f}, {0, 0, 0}, 0.16f, {}, {}, 0, 0, 0},
    {"Chest", 0, {0, 0.2f, 0}, Shape::Box, {0.3f, 0.34f, 0.26f}, {0, 0.1f, 0}, 0.20f, {0, 1, 0}, {1, 0, 0}, 20, 25, 20},
    {"Head", 1, {0, 0.34f, 0}, Shape::Sphere, {0.15f, 0, 0}, {0, 0.13f, 0}, 0.10f, {0, 1, 0}, {1, 0, 0}, 40, 35, 30},
    {"UpperArm.L", 1, {-0.17f, 0.2f, 0}, Shape::Box, {0.26f, 0.11f, 0.11f}, {-0.13f, 0, 0}, 0.06f, {-1, 0, 0}, {0, 0, 1}, 40, 50, 50},
    {"LowerArm.L", 3, {-0.26f, 0, 0}, Shape::Box, {0.24f, 0.1f, 0.1f}, {-0.12f, 0, 0}, 0.05f, {-1, 0, 0}, {0, 1, 0}, 20, 60, 30},
    {"UpperArm.R", 1, {0.17f, 0.2f, 0}, Shape::Box, {0.26f, 0.11f, 0.11f}, {0.13f, 0, 0}, 0.06f, {1, 0, 0}, {0, 0, 1}, 40, 50, 50},
    {"LowerArm.R", 5, {0.26f, 0, 0}, Shape::Box, {0.24f, 0.1f, 0.1f}, {0.12f, 0, 0}, 0.05f, {1, 0, 0}, {0, 1, 0}, 20, 60, 30},
    {"UpperLeg.L", 0, {-0.09f, -0.06f, 0}, Shape::Box, {0.13f, 0.23f, 0.13f}, {0, -0.115f, 0}, 0.09f, {0, -1, 0}, {1, 0, 0}, 20, 60, 25},
    {"LowerLeg.L", 7, {0, -0.23f, 0}, Shape::Box, {0.12f, 0.23f, 0.12f}, {0, -0.115f, 0}, 0.07f, {0, -1, 0}, {1, 0, 0}, 15, 60, 20},
    {"UpperLeg.R", 0, {0.09f, -0.06f, 0}, Shape::Box, {0.13f, 0.23f, 0.13f}, {0, -0.115f, 0}, 0.09f, {0, -1, 0}, {1, 0, 0}, 20, 60, 25},
    {"LowerLeg.R", 9, {0, -0.23f, 0}, Shape::Box, {0.12f, 0.23f, 0.12f}, {0, -0.115f, 0}, 0.07f, {0, -1, 0}, {1, 0, 0}, 15, 60, 20},
};
constexpr int kBoneCount = static_cast<int>(sizeof(kBones) / sizeof(kBones[0]));

float TotalShare() {
  float total = 0.0f;
  for (const BoneDef& b : kBones) total += b.massShare;
  return total;
}

void AddShape(GameObject& o, const BoneDef& bone, float s) {
  Collider* collider = nullptr;
  switch (bone.shape) {
    case Shape::Box: {
      auto& box = o.AddComponent<BoxCollider>();
      box.SetSize(bone.size * s);
      collider = &box;
      break;
    }
    case Shape::Sphere: {
      auto& sphere = o.AddComponent<SphereCollider>();
      sphere.SetRadius(bone.size.x * s);
      collider = &sphere;
      break;
    }
  }
  collider->SetCenter(bone.center * s);
}

}  // namespace

Ragdoll& BuildHumanoidRagdoll(GameObject& parent, const HumanoidRagdollDef& def) {
  // Zero, negative and NaN scales all fail the comparison and fall back to 1.
  float s = def.scale > 0.0f ? def.scale : 1.0f;
  Rigidbody* bodies[kBoneCount] = {};
  for (int i = 0; i < kBoneCount; ++i) {
    const BoneDef& bone = kBones[i];
    Transform* up = bone.parent < 0 ? &parent.GetTransform() : &bodies[bone.parent]->GetTransform();
    GameObject& o = parent.GetScene().CreateObject(bone.name, up);
    o.GetTransform().SetLocalPosition(bone.position * s);
    AddShape(o, bone, s);
    Rigidbody& rb = o.AddComponent<Rigidbody>();
    rb.SetKinematic(true);
    // With a mass of 50 and shares adding up to 1, the pelvis gets 50 * 0.16 = 8.
    rb.SetMass(def.mass * bone.massShare / TotalShare());
    rb.SetDrag(def.drag);
    rb.SetAngularDrag(def.angularDrag);
    bodies[i] = &rb;
    if (bone.parent < 0) continue;
    CharacterJoint& j = o.AddComponent<CharacterJoint>();
    j.SetConnectedBody(bodies[bone.parent]);
    j.SetAxis(bone.twistAxis);
    j.SetSwingAxis(bone.swingAxis);
    j.SetTwistLimits(-bone.twist, bone.twist);
    j.SetSwingLimits(bone.swing1, bone.swing2);
  }
  Ragdoll* ragdoll = parent.GetComponent<Ragdoll>();
  if (!ragdoll) ragdoll = &parent.AddComponent<Ragdoll>();
  // This has to come after the loop, because SetPelvis collects bodies, colliders and the rest
  // pose from the objects that exist at that moment.
  ragdoll->SetPelvis(bodies[0]);
  return *ragdoll;
}

}  // namespace engine
