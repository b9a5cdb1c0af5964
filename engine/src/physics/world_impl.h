#pragma once
// The engine side of the physics world. Every enabled collider has a ColliderSlot; the Bullet
// objects are BodySlots: one per enabled Rigidbody (a compound of its solid colliders), one per
// static collider and one per trigger. Slots are owned here; components hold raw pointers that
// the world clears when either side goes away.

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine::physics_internal {

struct BodySlot;

struct ColliderSlot {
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
};

enum class BodyKind { Rigid, Static, Trigger };

struct BodySlot {
  BodyKind kind = BodyKind::Static;
  /// Rigid: the owner. Trigger: the body it moves with, or null. Static: null.
  Rigidbody* rigidbody = nullptr;
  /// The object whose transform the body follows or drives.
  GameObject* object = nullptr;
  std::unique_ptr<btCollisionObject> bt;  // a btRigidBody for Rigid
  std::unique_ptr<btCompoundShape> compound;
  /// Rigid: the solid colliders in compound order. Static and Trigger: the one collider.
  std::vector<ColliderSlot*> parts;
  /// Offset from the object's pose to the Bullet body's pose: the centre of mass of a Rigid
  /// body, the scaled collider centre of the others.
  btVector3 offset{0, 0, 0};
  btVector3 inertia{1, 1, 1};  // Rigid: principal moments, as last built
  uint32_t syncedVersion = 0;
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
  btVector3 stepLinear{0, 0, 0}, stepAngular{0, 0, 0};
  bool written = false;

  btRigidBody* Body() const { return static_cast<btRigidBody*>(bt.get()); }
  /// The collider of compound child `index` (any for single-shape bodies).
  Collider* ColliderAt(int index) const;
  bool Solid() const { return !parts.empty(); }
  /// Attached to a rigid body (moves, and so may touch static scenery).
  bool Moves() const { return rigidbody != nullptr; }
};

struct JointSlot {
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

namespace engine {

class PhysicsWorld::Impl {
 public:
  explicit Impl(const PhysicsSettings& settings);
  ~Impl();

  // Registration, called by the components.
  void Add(Rigidbody& rb);
  void Remove(Rigidbody& rb);
  void Add(Collider& c);
  void Remove(Collider& c);
  void Add(Joint& j);
  void Remove(Joint& j);
  void TopologyChanged() { topologyDirty_ = true; }
  void ShapeChanged(physics_internal::ColliderSlot& c);
  void BodyChanged(physics_internal::BodySlot& b);
  void JointChanged(physics_internal::JointSlot& j);
  /// Re-runs the pair filter for every body (after a layer matrix change).
  void RefilterAll();

  void Simulate(float step);
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, uint32_t mask, QueryTriggers triggers);
  /// Builds what changed since the last step (bodies, shapes, joints).
  void Flush();

  PhysicsSettings settings;
  uint32_t layerMasks[kLayerCount];
  uint64_t steps = 0;

  btDiscreteDynamicsWorld& World() { return *world_; }
  int ColliderCount() const { return static_cast<int>(colliders_.size()); }
  int JointCount() const;

 private:
  using BodySlot = physics_internal::BodySlot;
  using ColliderSlot = physics_internal::ColliderSlot;
  using JointSlot = physics_internal::JointSlot;

  // Topology (world_topology.cpp).
  void Resolve(ColliderSlot& c);
  void Detach(ColliderSlot& c);
  BodySlot& NewBody(physics_internal::BodyKind kind, GameObject& object);
  void DeleteBody(BodySlot& b);
  void RemoveFromWorld(BodySlot& b);
  void Rebuild(BodySlot& b);
  void RebuildRigid(BodySlot& b);
  void RebuildSingle(BodySlot& b);
  void DropJoints(const BodySlot& b);
  void DropPairs(const Collider* c);
  void BuildJoint(JointSlot& j);
  void SortStepOrder();
  void ApplyBodySettings(BodySlot& b);

  // Stepping (physics_world.cpp).
  void CheckLayers();
  void SyncIn(float step);
  void StepBullet(float step);
  void SyncOut();

  // Contacts (contacts.cpp).
  void GatherContacts();
  void Dispatch();

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  btEmptyShape emptyShape_;

  std::vector<std::unique_ptr<BodySlot>> bodies_;
  std::vector<std::unique_ptr<ColliderSlot>> colliders_;
  std::vector<std::unique_ptr<JointSlot>> joints_;
  std::vector<BodySlot*> stepOrder_;
  bool topologyDirty_ = true;
  bool anyDirty_ = true;
  bool simulating_ = false;

  std::vector<physics_internal::PairKey> pairs_, nextPairs_;
  std::vector<physics_internal::ContactEvent> events_;
};

}  // namespace engine
