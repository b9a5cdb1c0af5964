#pragma once
// The engine side of the physics world: the Bullet world, the slots of the registered
// components (slots.h), and the contact state between steps.

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/physics/physics_world.h"
#include "layered_broadphase.h"
#include "slots.h"
#include "trigger_dispatcher.h"


namespace engine {

namespace physics_internal {
// Bullet's world, with a way to make room ahead in the arrays that grow with the bodies and joints
// in it (they keep their room once grown).
class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  /// `bare` is the shape of bodies without a collider.
  DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* config, const btCollisionShape* bare)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), bare_(bare) {}

  void addCollisionObject(btCollisionObject* object, int group, int mask) override {
    btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
    boundsListStale_ = true;
  }
  void removeCollisionObject(btCollisionObject* object) override {
    btDiscreteDynamicsWorld::removeCollisionObject(object);
    boundsListStale_ = true;
  }
  void removeRigidBody(btRigidBody* body) override {
    btDiscreteDynamicsWorld::removeRigidBody(body);
    boundsListStale_ = true;
  }
  /// Recomputes the broadphase bounds of the awake objects, as Bullet's own pass does, in the
  /// same order, but walks only the objects that can be awake and have a box anyone looks at:
  /// static scenery sleeps for good (its bounds follow it when the world moves it), and a body
  /// without a collider has no leaf in the broadphase.
  void updateAabbs() override;
  /// Room for `bodies` dynamic bodies and `joints` joints more than the world holds now.
  void Reserve(int bodies, int joints) {
    m_collisionObjects.reserve(m_collisionObjects.size() + bodies);
    m_nonStaticRigidBodies.reserve(m_nonStaticRigidBodies.size() + bodies);
    m_constraints.reserve(m_constraints.size() + joints);
    m_sortedConstraints.reserve(m_constraints.size() + joints);
    // The island search's table is refilled at every step; growing it now changes nothing else.
    getSimulationIslandManager()->getUnionFind().allocate(m_collisionObjects.size() + bodies);
  }

 protected:
  // Two of Bullet's per-step passes, doing the same per body but visiting fewer bodies
  // (physics_world.cpp).
  /// Kinematic bodies turn their last move into a velocity; they are all among the non-static
  /// bodies (a body changes kind only by leaving the world and joining again), so the scenery
  /// is not walked.
  void saveKinematicState(btScalar step) override;
  /// Swept-sphere contacts of fast bodies with continuous collision on. Bullet's pass predicts
  /// every awake dynamic body's motion and throws the prediction away unless the body has a
  /// motion threshold; here only those bodies run it.
  void createPredictiveContacts(btScalar step) override;

 private:
  const btCollisionShape* bare_;
  // The objects updateAabbs looks at, in the world's order; rebuilt after objects joined or left.
  btAlignedObjectArray<btCollisionObject*> boundsList_;
  bool boundsListStale_ = true;
};
}  // namespace physics_internal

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
  /// The collider's body must be looked up again (it became or stopped being a trigger).
  void Reattach(physics_internal::ColliderSlot& c);
  void ShapeChanged(physics_internal::ColliderSlot& c);
  void BodyChanged(physics_internal::BodySlot& b);
  void JointChanged(physics_internal::JointSlot& j);
  /// See PhysicsWorld::ReserveMemory.
  void ReserveMemory(int bodies, int joints);
  /// Re-runs the pair filter for every body (after a layer matrix change).
  void RefilterAll();

  void Simulate(float step);
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, uint32_t mask, QueryTriggers triggers);
  uint32_t LayersAlong(Vec3 origin, Vec3 direction, float maxDistance, float radius, uint32_t mask,
                       QueryTriggers triggers);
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
  void BuildSingleShapeBody(BodySlot& b);
  void BuildCompoundBody(BodySlot& b);
  /// The body no longer points at the collider's shape (it is about to change or go).
  void ReleaseShape(BodySlot& b, const ColliderSlot& c);
  void RebuildSingle(BodySlot& b);
  void DropJoints(const BodySlot& b);
  void DropPairs(const Collider* c);
  void BuildJoint(JointSlot& j);
  void SortStepOrder();
  void ApplyBodySettings(BodySlot& b);

  // Stepping (physics_world.cpp).
  /// Rebuilds the bodies whose object changed layer and refreshes every body's ray layers; looks
  /// only when some object's layer changed since the last look.
  void CheckLayers();
  /// Refreshes the ray layers alone (a ray cast between steps must not miss a collider that
  /// changed layer; its body is rebuilt at the next step).
  void CheckRayLayers();
  /// A query's segment from `origin` along `direction`, at most `maxDistance` (capped) long.
  struct RaySegment {
    btVector3 from, to;
    float length = 0;
    bool withTriggers = false;
  };
  /// Checks a query's ray, brings the world up to date for it and makes its segment; false for
  /// a ray that can hit nothing (no direction, not finite, no length).
  bool BeginRay(Vec3 origin, Vec3 direction, float maxDistance, QueryTriggers triggers, RaySegment& ray);
  /// Tells the broadphase which layers the body's colliders are on.
  void UpdateRayLayers(BodySlot& b);
  void SyncIn(float step);
  /// Rebuilds the shapes of a body whose colliders' world scale changed; true if any did.
  bool ScaleChanged(BodySlot& b);
  /// Turns a pending MovePosition / MoveRotation into this step's move.
  void StartMove(BodySlot& b, float step);
  void StepBullet(float step);
  void SyncOut();

  // Contacts (contacts.cpp).
  void GatherContacts();
  void Dispatch();

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<physics_internal::TriggerDispatcher> dispatcher_;
  std::unique_ptr<physics_internal::LayeredBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<physics_internal::DynamicsWorld> world_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  btEmptyShape emptyShape_;

  std::vector<std::unique_ptr<BodySlot>> bodies_;
  std::vector<std::unique_ptr<ColliderSlot>> colliders_;
  std::vector<std::unique_ptr<JointSlot>> joints_;
  // Bodies in the world: rigid ones parents first (stepOrder_), static scenery and triggers
  // (fixedOrder_), which need work only when their transform moved.
  std::vector<BodySlot*> stepOrder_;
  std::vector<BodySlot*> fixedOrder_;
  std::vector<BodySlot*> written_;  // bodies whose pose SyncOut wrote this step
  // Colliders whose body must be looked up again at the next flush.
  std::vector<physics_internal::ColliderSlot*> pendingResolve_;
  // Bodies and joints ReserveMemory keeps room for (what its calls asked for, up to a bound).
  int reservedBodies_ = 0, reservedJoints_ = 0;
  std::vector<Collider*> scratch_;
  bool anyDirty_ = true;
  uint64_t seenLayerChanges_ = ~0ull, seenRayLayerChanges_ = ~0ull;
  bool simulating_ = false;

  std::vector<physics_internal::PairKey> pairs_, nextPairs_;
  std::vector<physics_internal::ContactEvent> events_;
};

}  // namespace engine
