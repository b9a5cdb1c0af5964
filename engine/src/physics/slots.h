#pragma once
// What the world keeps per component. Every enabled collider has a ColliderSlot; the Bullet
// objects are BodySlots: one per enabled Rigidbody (its one solid collider's shape, or a compound
// of several), one per static collider and one per trigger. Slots are owned by the world; components hold raw
// pointers that the world clears when either side goes away. Slots take their memory from the
// pool Bullet's objects use (bullet_memory.h), so a body switched off and on costs no malloc.

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"

#include "bullet_memory.h"

namespace engine::physics_internal {

struct BodySlot;

struct ColliderSlot : BulletAllocated {
  Collider* collider = nullptr;
  BodySlot* body = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  // Backing store of a triangle-mesh shape (Bullet keeps pointers into it).
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
  Vec3 builtScale;
  float volume = 0;
  bool builtConcave = false;
  bool shapeDirty = true;
  bool pendingResolve = false;
};

enum class BodyKind { Rigid, Static, Trigger };

struct BodySlot : BulletAllocated {
  BodyKind kind = BodyKind::Static;
  /// Rigid: the owner. Trigger: the body it moves with, or null. Static: null.
  Rigidbody* rigidbody = nullptr;
  /// The object whose transform the body follows or drives.
  GameObject* object = nullptr;
  std::unique_ptr<btCollisionObject> bt;  // a btRigidBody for Rigid
  /// Only for a Rigid body of several solid colliders; a single collider's shape is the body's own.
  std::unique_ptr<btCompoundShape> compound;
  /// Rigid: the solid colliders in compound order. Static and Trigger: the one collider.
  std::vector<ColliderSlot*, BlockAllocator<ColliderSlot*>> parts;
  /// Offset from the object's pose to the Bullet body's pose: the centre of mass of a compound
  /// body, the pose of the one collider's shape of a single-collider body (turned when the collider
  /// sits turned below the body), the scaled collider centre of the others.
  btTransform offset = btTransform::getIdentity();
  btVector3 inertia{1, 1, 1};  // Rigid: principal moments, as last built
  uint64_t syncedVersion = 0;
  int layer = 0;
  int depth = 0;
  bool inWorld = false;
  bool dirty = true;
  bool dynamic = false;  // a non-kinematic Rigid body, as last built
  uint32_t generation = 0;

  // Per-step state.
  btVector3 force{0, 0, 0}, torque{0, 0, 0};
  bool hasMovePosition = false, hasMoveRotation = false;
  Vec3 movePosition;
  Quat moveRotation;
  bool moving = false;
  btTransform moveFrom, moveTo;
  btQuaternion moveFromRotation, moveToRotation;  // of moveFrom and moveTo, for the sub-steps
  btVector3 stepLinear{0, 0, 0}, stepAngular{0, 0, 0};

  btRigidBody* Body() const { return static_cast<btRigidBody*>(bt.get()); }
  /// The collider of compound child `index` (any for single-shape bodies).
  Collider* ColliderAt(int index) const;
  bool Solid() const { return !parts.empty(); }
  /// Attached to a rigid body (moves, and so may touch static scenery).
  bool Moves() const { return rigidbody != nullptr; }
};

struct JointSlot : BulletAllocated {
  Joint* joint = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  BodySlot* a = nullptr;
  BodySlot* b = nullptr;
  bool dirty = true;
  // Rotation of the joint frame relative to the connected object (the world when none), taken
  // at the first build.
  bool frameTaken = false;
  btQuaternion connectedFrame = btQuaternion::getIdentity();
};

/// An ordered pair of colliders touching.
struct PairKey {
  const Collider* a;
  const Collider* b;
  bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
  bool operator==(const PairKey& o) const = default;
};

/// A contact that began in the last step, captured before any game code runs.
struct ContactEvent {
  PairKey key;
  const Collider* first = nullptr;  // the collider of side a, as Bullet ordered the bodies
  Ref<Collider> a, b;
  bool trigger = false;
  ContactPoint points[Collision::kMaxContacts];  // normals from b into a
  int count = 0;
  Vec3 velocityA, velocityB;  // at the first point, before the step
};

}  // namespace engine::physics_internal
