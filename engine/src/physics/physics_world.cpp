// The world's public face and one simulation step: transforms in, Bullet, transforms out, then
// contacts (contacts.cpp).

#include "engine/physics/physics_world.h"

#include <BulletDynamics/ConstraintSolver/btContactSolverInfo.h>
#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bullet_math.h"
#include "engine/core/log.h"
#include "world_impl.h"

namespace engine {

using physics_internal::BodyKind;
using physics_internal::BodySlot;
using physics_internal::FromBt;
using physics_internal::ToBt;

namespace {
// Live worlds, newest last: Current() is the newest, and the one before it comes back when a
// newer one (an authoring tool's, say) goes away.
std::vector<PhysicsWorld*>& Worlds() {
  // Function-local, so the list is built on first use, even when a world is made while other
  // statics are still being initialised.
  static std::vector<PhysicsWorld*> worlds;
  return worlds;
}

// Callers use the layer as an index into the 32 masks and as a shift count, so nothing outside
// 0..31 may get past this check.
bool ValidLayer(int layer) {
  if (layer >= 0 && layer < kLayerCount) return true;
  Log::Warning("physics: layer {} is outside 0..31 and was ignored", layer);
  return false;
}
}  // namespace

PhysicsWorld::PhysicsWorld(PhysicsSettings settings) {
  // At least one sub-step is needed because StepBullet divides the step by this count.
  settings.substeps = std::clamp(settings.substeps, 1, 16);
  settings.solverIterations = std::clamp(settings.solverIterations, 1, 100);
  impl_ = std::make_unique<Impl>(settings);
  Worlds().push_back(this);
}

// Erased by value, not popped, because worlds may go in any order; when an older one goes,
// Current() stays the same.
PhysicsWorld::~PhysicsWorld() { std::erase(Worlds(), this); }

PhysicsWorld* PhysicsWorld::Current() { return Worlds().empty() ? nullptr : Worlds().back(); }

void PhysicsWorld::PhysicsStep(float step) {
  if (impl_->settings.autoSimulation) impl_->Simulate(step);
}
void PhysicsWorld::Simulate(float step) { impl_->Simulate(step); }

Vec3 PhysicsWorld::Gravity() const { return impl_->settings.gravity; }
void PhysicsWorld::SetGravity(Vec3 gravity) {
  if (!physics_internal::Finite(gravity)) return;
  impl_->settings.gravity = gravity;
  // Bodies with gravity turned off carry Bullet's "no world gravity" flag and keep their zero.
  impl_->World().setGravity(ToBt(gravity));
}
bool PhysicsWorld::AutoSimulation() const { return impl_->settings.autoSimulation; }
void PhysicsWorld::SetAutoSimulation(bool on) { impl_->settings.autoSimulation = on; }
int PhysicsWorld::Substeps() const { return impl_->settings.substeps; }
void PhysicsWorld::SetSubsteps(int substeps) { impl_->settings.substeps = std::clamp(substeps, 1, 16); }
int PhysicsWorld::SolverIterations() const { return impl_->settings.solverIterations; }
void PhysicsWorld::SetSolverIterations(int iterations) {
  impl_->settings.solverIterations = std::clamp(iterations, 1, 100);
  // Bullet reads its own copy of the count, so it must be written too. The sub-step count needs no
  // such push: StepBullet reads it from the settings at each step.
  impl_->World().getSolverInfo().m_numIterations = impl_->settings.solverIterations;
}
bool PhysicsWorld::QueriesHitTriggers() const { return impl_->settings.queriesHitTriggers; }
void PhysicsWorld::SetQueriesHitTriggers(bool on) { impl_->settings.queriesHitTriggers = on; }

// The matrix is kept symmetric, so testing one of the two bits is enough. Ignoring layers 3 and 8
// clears bit 8 of row 3 and bit 3 of row 8; with a equal to b both lines touch the same bit.
void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (!ValidLayer(a) || !ValidLayer(b)) return;
  uint32_t* m = impl_->layerMasks;
  bool ignored = !(m[a] & (1u << b));
  if (ignored == ignore) return;  // nothing changes: the bodies need no rebuild
  if (ignore) {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  } else {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  }
  // Bullet is handed a body's mask when the body is added to its world, so editing the matrix
  // alone would not reach the bodies already there.
  impl_->RefilterAll();
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  // A bad layer gives the same answer as a pair that does collide; only the logged warning tells
  // them apart.
  if (!ValidLayer(a) || !ValidLayer(b)) return false;
  return !(impl_->layerMasks[a] & (1u << b));
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                           QueryTriggers triggers) {
  return impl_->Raycast(origin, direction, &hit, maxDistance, layerMask, triggers);
}
bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
  return impl_->Raycast(origin, direction, nullptr, maxDistance, layerMask, triggers);
}
// Returns 0 both when nothing is near and when the input is unusable, such as a zero direction, a
// maxDistance of 0 or a radius that is not finite.
uint32_t PhysicsWorld::LayersAlong(Vec3 origin, Vec3 direction, float maxDistance, float radius, uint32_t layerMask,
                                   QueryTriggers triggers) {
  return impl_->LayersAlong(origin, direction, maxDistance, radius, layerMask, triggers);
}

void PhysicsWorld::ReserveMemory(int bodies, int joints) { impl_->ReserveMemory(bodies, joints); }

int PhysicsWorld::BodyCount() const { return impl_->World().getNumCollisionObjects(); }
int PhysicsWorld::ColliderCount() const { return impl_->ColliderCount(); }
int PhysicsWorld::JointCount() const { return impl_->JointCount(); }
uint64_t PhysicsWorld::StepCount() const { return impl_->steps; }
long long PhysicsWorld::HeapBlocksTaken() { return physics_internal::CountBulletMemory().fromSystem; }

// --- Bullet's passes ---------------------------------------------------------------------------

void physics_internal::DynamicsWorld::saveKinematicState(btScalar step) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject()) body->saveKinematicState(step);
  }
}

void physics_internal::DynamicsWorld::updateAabbs() {
  // With this Bullet flag set every object must be refreshed, sleeping ones included, so the
  // shortened list below does not apply.
  if (m_forceUpdateAllAabbs) {
    btDiscreteDynamicsWorld::updateAabbs();
    return;
  }
  // The list is filtered by object type and shape once and then reused, so whatever adds, removes
  // or reshapes an object must set this flag, or the loop below runs on outdated entries.
  if (boundsListStale_) {
    boundsList_.resize(0);
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
      btCollisionObject* object = m_collisionObjects[i];
      // Static objects that are not rigid bodies get their boxes refreshed in SyncIn when their
      // transform changes. The upcast keeps kinematic bodies in the list, since setMassProps with
      // mass 0 gives them Bullet's static flag too.
      if (object->isStaticObject() && !btRigidBody::upcast(object)) continue;
      if (object->getCollisionShape() == bare_) continue;
      boundsList_.push_back(object);
    }
    boundsListStale_ = false;
  }
  for (int i = 0; i < boundsList_.size(); ++i) {
    btCollisionObject* object = boundsList_[i];
    // Sleeping bodies stand still, so their boxes stay right. SyncIn wakes a dynamic body whose
    // transform was written, which brings it back into this pass.
    if (object->isActive()) updateSingleAabb(object);
  }
}

void physics_internal::DynamicsWorld::createPredictiveContacts(btScalar step) {
  releasePredictiveContacts();
  bool continuous = getDispatchInfo().m_useContinuous;
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody*& body = m_nonStaticRigidBodies[i];
    // Bullet's own pass for the one body (it starts by resetting the hit fraction as well).
    if (continuous && body->getCcdSquareMotionThreshold() != 0) {
      // The call expects an array of body pointers; the reference above makes the list's own entry
      // serve as an array of one.
      createPredictiveContactsInternal(&body, 1, step);
    } else {
      body->setHitFraction(1.f);
    }
  }
}

// --- one step ---------------------------------------------------------------------------------

void PhysicsWorld::Impl::Simulate(float step) {
  // Written as a negated comparison so that NaN is turned away along with zero and negative steps;
  // isfinite then catches infinity.
  if (!(step > 0.0f) || !std::isfinite(step)) return;
  if (simulating_) {
    Log::Warning("physics: Simulate called during a step or its contact callbacks; ignored");
    return;
  }
  // The order matters. Layer changes are noted before Flush so that it can act on them, transforms
  // are written back before contacts are dispatched so that callbacks see the new poses, and the
  // step is counted by then. The flag stays up through Dispatch, which is what stops a callback
  // from starting a nested step.
  simulating_ = true;
  CheckLayers();
  Flush();
  SyncIn(step);
  StepBullet(step);
  SyncOut();
  GatherContacts();
  ++steps;
  Dispatch();
  simulating_ = false;
}

void PhysicsWorld::Impl::CheckLayers() {
  if (GameObject::LayerChanges() == seenLayerChanges_) return;
  seenLayerChanges_ = GameObject::LayerChanges();
  for (auto* order : {&stepOrder_, &fixedOrder_})
    for (BodySlot* b : *order) {
      // The layer is fixed into the collision group when the body is added, so a change needs a
      // rebuild. Ray layers are refreshed either way, as a collider on another object can change
      // layer while the body's own stays.
      if ((b->object->Layer() & 31) != b->layer) BodyChanged(*b);
      UpdateRayLayers(*b);
    }
}

// Keeps its own counter, apart from that of CheckLayers. A ray between steps can then refresh the
// ray layers without using up the change that the next step must still see to rebuild bodies.
void PhysicsWorld::Impl::CheckRayLayers() {
  if (GameObject::LayerChanges() == seenRayLayerChanges_) return;
  seenRayLayerChanges_ = GameObject::LayerChanges();
  for (auto* order : {&stepOrder_, &fixedOrder_})
    for (BodySlot* b : *order) UpdateRayLayers(*b);
}

void PhysicsWorld::Impl::UpdateRayLayers(BodySlot& b) {
  // Only a body in the world has a proxy to tag, so RebuildRigid calls this after addRigidBody.
  btBroadphaseProxy* proxy = b.inWorld ? b.bt->getBroadphaseHandle() : nullptr;
  if (!proxy) return;
  uint32_t layers = 0;
  // Colliders on layers 2 and 5 give 0x24.
  for (const auto* c : b.parts) layers |= 1u << (c->collider->Owner().Layer() & 31);
  broadphase_->SetRayLayers(proxy, layers);
}

void PhysicsWorld::Impl::RefilterAll() {
  for (auto& b : bodies_) BodyChanged(*b);
}

bool PhysicsWorld::Impl::ScaleChanged(BodySlot& b) {
  bool changed = false;
  for (auto* c : b.parts)
    if (!(c->builtScale == physics_internal::Abs3(c->collider->GetTransform().LossyScale()))) {
      // The loop goes on after the first change, because each part whose scale differs has to be
      // marked.
      ShapeChanged(*c);
      changed = true;
    }
  return changed;
}

void PhysicsWorld::Impl::SyncIn(float step) {
  bool rebuild = false;
  // Scenery and triggers: only what moved since the world last saw it (a version check each).
  for (BodySlot* b : fixedOrder_) {
    const Transform& t = b->object->GetTransform();
    uint64_t version = t.Version();
    if (version == b->syncedVersion) continue;
    rebuild |= ScaleChanged(*b);
    b->bt->setWorldTransform(physics_internal::PoseOf(t) * b->offset);
    // updateAabbs passes over static objects that are not rigid bodies, so without this call
    // queries and pairs would go on using the old box.
    world_->updateSingleAabb(b->bt.get());
    b->syncedVersion = version;
  }
  for (BodySlot* b : stepOrder_) {
    b->moving = false;
    btRigidBody& body = *b->Body();
    const Transform& t = b->object->GetTransform();
    uint64_t version = t.Version();
    if (version != b->syncedVersion) {
      rebuild |= ScaleChanged(*b);
      // A transform write teleports the body: no velocity comes of it.
      body.setCenterOfMassTransform(physics_internal::PoseOf(t) * b->offset);
      // Bullet takes the gap between these two poses for motion, so both must jump together.
      body.setInterpolationWorldTransform(body.getWorldTransform());
      if (b->dynamic) body.activate(true);
      b->syncedVersion = version;
    }
    // Comes after the transform check, so a move requested along with a transform write starts
    // from the written pose.
    if (b->hasMovePosition || b->hasMoveRotation) StartMove(*b, step);
    if (b->dynamic && body.isActive()) {
      const Rigidbody& rb = *b->rigidbody;
      // Drag of zero leaves the velocity exactly as it is; skip the multiplications.
      if (rb.Drag() != 0.0f) body.setLinearVelocity(body.getLinearVelocity() * std::max(0.0f, 1.0f - rb.Drag() * step));
      if (rb.AngularDrag() != 0.0f)
        body.setAngularVelocity(body.getAngularVelocity() * std::max(0.0f, 1.0f - rb.AngularDrag() * step));
      // Taken after drag and before Bullet runs, so it holds the velocity the body enters the step
      // with. Drag is applied once per step, whatever the sub-step count: drag 0.5 over 0.02 s
      // scales by 0.99, and a product of 1 or more stops the body instead of reversing it.
      b->stepLinear = body.getLinearVelocity();
      b->stepAngular = body.getAngularVelocity();
    } else if (!b->moving) {
      b->stepLinear = b->stepAngular = btVector3(0, 0, 0);
    }
  }
  if (rebuild) Flush();  // a scale change above rebuilds shapes before Bullet sees them
}

void PhysicsWorld::Impl::StartMove(BodySlot& b, float step) {
  btRigidBody& body = *b.Body();
  btTransform from = body.getCenterOfMassTransform();
  // Taking the offset off gives the object's own pose, so a request for position alone keeps the
  // rotation and the reverse. The offset goes back on before Bullet gets the pose.
  btTransform pose = from * b.offset.inverse();
  if (b.hasMovePosition) pose.setOrigin(ToBt(b.movePosition));
  if (b.hasMoveRotation) pose.setRotation(ToBt(b.moveRotation.Normalized()));
  btTransform to = pose * b.offset;
  if (b.dynamic) {
    // A dynamic body jumps to the target at once and keeps its velocity; a kinematic one travels
    // there during StepBullet.
    body.setCenterOfMassTransform(to);
    body.activate(true);
  } else {
    b.moving = true;
    b.moveFrom = from;
    b.moveTo = to;
    b.moveFromRotation = from.getRotation();
    b.moveToRotation = to.getRotation();
    // This is the velocity over the whole step: 0.1 m in 0.02 s gives 5 m/s.
    btTransformUtil::calculateVelocity(from, to, step, b.stepLinear, b.stepAngular);
  }
  b.hasMovePosition = b.hasMoveRotation = false;
}

void PhysicsWorld::Impl::StepBullet(float step) {
  int n = settings.substeps;
  float sub = step / static_cast<float>(n);
  for (int k = 1; k <= n; ++k) {
    for (BodySlot* b : stepOrder_) {
      btRigidBody& body = *b->Body();
      if (b->moving) {
        // Kinematic moves are spread over the sub-steps; Bullet derives the velocity from each.
        if (k == n) {
          // The last sub-step uses the target itself, so interpolation rounding never leaves the
          // body short of it.
          body.setWorldTransform(b->moveTo);
        } else {
          // With 4 sub-steps the first three go to 0.25, 0.5 and 0.75 of the way.
          float f = static_cast<float>(k) / static_cast<float>(n);
          btTransform pose;
          pose.setOrigin(b->moveFrom.getOrigin().lerp(b->moveTo.getOrigin(), f));
          pose.setRotation(b->moveFromRotation.slerp(b->moveToRotation, f));
          body.setWorldTransform(pose);
        }
      } else if (b->dynamic && (b->force.length2() > 0 || b->torque.length2() > 0)) {
        // Bullet clears applied forces after every call, so they go in again for each sub-step.
        body.applyCentralForce(b->force);
        body.applyTorque(b->torque);
        body.activate(true);
      }
    }
    // With a maximum of 0 sub-steps Bullet advances by exactly the time given, without saving up a
    // remainder or interpolating.
    world_->stepSimulation(sub, 0, sub);
  }
  // Cleared only after the last sub-step, so a force acts for one whole step and must be given
  // again for the next.
  for (BodySlot* b : stepOrder_) b->force = b->torque = btVector3(0, 0, 0);
}

void PhysicsWorld::Impl::SyncOut() {
  written_.clear();
  for (BodySlot* b : stepOrder_) {
    // Sleeping bodies are not written, which leaves their transform versions alone and spares the
    // next SyncIn any work on them.
    if (!(b->moving || (b->dynamic && b->Body()->isActive()))) continue;
    // Undoes the offset SyncIn applied: with a centre of mass 0.5 above the origin, an object at
    // height 2 has its body at 2.5 and is written back at 2.
    btTransform pose = b->Body()->getCenterOfMassTransform() * b->offset.inverse();
    b->object->GetTransform().SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    // Remembered for the loop below; without a fresh version the next SyncIn would take this write
    // for a teleport by the game.
    written_.push_back(b);
  }
  // Versions are taken after all writes: a parent's write bumps its children's versions.
  for (BodySlot* b : written_) b->syncedVersion = b->object->GetTransform().Version();
}

}  // namespace engine
