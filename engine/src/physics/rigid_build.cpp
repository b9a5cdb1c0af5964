// Building the Bullet body of a Rigidbody from its colliders and settings.

#include <algorithm>
#include <cmath>

#include "bullet_math.h"
#include "shapes.h"
#include "world_impl.h"

namespace engine {

using physics_internal::BodySlot;
using physics_internal::ColliderSlot;

namespace {

// A body without colliders still moves; it gets the inertia of a 1 m ball of its mass.
constexpr float kBareInertia = 0.1f;
// Bullet's default sleep thresholds (0.8 m/s, 1 rad/s) put slow bodies to sleep too early.
constexpr float kSleepLinear = 0.05f;
constexpr float kSleepAngular = 0.05f;

// Pose of a collider's shape relative to the body's object (position, rotation; no scale).
btTransform LocalPose(const Transform& body, const Collider& c) {
  const Transform& t = c.GetTransform();
  Vec3 center = c.GetKind() == Collider::Kind::Mesh ? Vec3{} : c.Center();
  Quat inv = body.Rotation().Normalized().Inverse();
  Vec3 p = inv * (t.TransformPoint(center) - body.Position());
  // A collider on the body's own object is not turned against it: no rounding of q^-1 q.
  Quat r = &t == &body ? Quat::Identity() : (inv * t.Rotation()).Normalized();
  return btTransform(physics_internal::ToBt(r), physics_internal::ToBt(p));
}

// Diagonal of the inertia tensor of a shape of mass m, turned by `basis` and moved by `d`.
btVector3 MovedInertia(const btCollisionShape& shape, float m, const btMatrix3x3& basis, const btVector3& d) {
  btVector3 local(0, 0, 0);
  if (shape.isConvex() || shape.isCompound()) shape.calculateLocalInertia(m, local);
  btVector3 out;
  for (int k = 0; k < 3; ++k) {
    btScalar sum = 0;
    for (int i = 0; i < 3; ++i) sum += basis[k][i] * basis[k][i] * local[i];
    out[k] = sum + m * (d.length2() - d[k] * d[k]);
  }
  return out;
}

float SmallestHalfExtent(const btCollisionShape& shape) {
  btVector3 lo, hi;
  shape.getAabb(btTransform::getIdentity(), lo, hi);
  btVector3 h = (hi - lo) * 0.5f;
  return std::max(1e-3f, std::min(h.x(), std::min(h.y(), h.z())));
}

}  // namespace

void PhysicsWorld::Impl::RebuildRigid(BodySlot& b) {
  Rigidbody& rb = *b.rigidbody;
  btRigidBody& body = *b.Body();
  const Transform& t = b.object->GetTransform();
  bool kinematic = rb.IsKinematic();

  // Drop parts whose shapes came out empty (a mesh collider without a mesh).
  for (ColliderSlot* c : b.parts)
    if (physics_internal::ShapeStale(*c, kinematic)) physics_internal::BuildShape(*c, kinematic);
  std::erase_if(b.parts, [](ColliderSlot* c) {
    if (c->shape) return false;
    c->body = nullptr;
    return true;
  });

  b.compound.reset();
  if (b.parts.size() == 1) {
    BuildSingleShapeBody(b);
  } else {
    BuildCompoundBody(b);
  }
  if (!b.parts.empty()) {
    const Collider& first = *b.parts.front()->collider;
    body.setFriction(std::sqrt(std::max(0.0f, first.Friction())));
    body.setRestitution(std::sqrt(Clamp01(first.Bounciness())));
  }
  ApplyBodySettings(b);
  body.setCenterOfMassTransform(physics_internal::PoseOf(t) * b.offset);
  body.setInterpolationWorldTransform(body.getWorldTransform());
  world_->addRigidBody(&body, physics_internal::LayerGroup(b.layer), static_cast<int>(layerMasks[b.layer]));
  b.inWorld = true;
  UpdateRayLayers(b);
}

// One collider: its shape is the body's, posed where the collider sits below the body's object;
// the body's axes are the shape's, so its inertia is the shape's own. Bullet then runs the
// shape's own pair algorithms instead of a compound's on every pair.
void PhysicsWorld::Impl::BuildSingleShapeBody(BodySlot& b) {
  ColliderSlot& c = *b.parts.front();
  b.offset = LocalPose(b.object->GetTransform(), *c.collider);
  btVector3 inertia(0, 0, 0);
  if (c.shape->isConvex()) c.shape->calculateLocalInertia(b.rigidbody->Mass(), inertia);
  b.inertia = inertia;
  b.Body()->setCollisionShape(c.shape.get());
}

// Several colliders (or none): a compound about the volume-weighted centre, with the inertia
// summed from the parts along the body's axes.
void PhysicsWorld::Impl::BuildCompoundBody(BodySlot& b) {
  Rigidbody& rb = *b.rigidbody;
  const Transform& t = b.object->GetTransform();
  if (b.parts.empty()) {
    b.offset = btTransform::getIdentity();
    b.inertia = btVector3(1, 1, 1) * (kBareInertia * rb.Mass());
    b.Body()->setCollisionShape(&emptyShape_);
    return;
  }
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.parts.size()));
  float total = 0;
  btVector3 com(0, 0, 0);
  for (ColliderSlot* c : b.parts) {
    float v = physics_internal::ShapeVolume(*c);
    com += LocalPose(t, *c->collider).getOrigin() * v;
    total += v;
  }
  com /= total;
  b.offset = btTransform(btQuaternion::getIdentity(), com);

  btVector3 inertia(0, 0, 0);
  for (ColliderSlot* c : b.parts) {
    btTransform local = LocalPose(t, *c->collider);
    local.setOrigin(local.getOrigin() - com);
    compound->addChildShape(local, c->shape.get());
    float m = rb.Mass() * physics_internal::ShapeVolume(*c) / total;
    inertia += MovedInertia(*c->shape, m, local.getBasis(), local.getOrigin());
  }
  b.inertia = inertia;
  b.Body()->setCollisionShape(compound.get());
  b.compound = std::move(compound);
}

void PhysicsWorld::Impl::ApplyBodySettings(BodySlot& b) {
  Rigidbody& rb = *b.rigidbody;
  btRigidBody& body = *b.Body();
  bool kinematic = rb.IsKinematic();
  bool wasDynamic = b.dynamic;
  b.dynamic = !kinematic;
  int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body.setCollisionFlags(flags);
  if (kinematic) {
    body.setMassProps(0, btVector3(0, 0, 0));
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body.setMassProps(rb.Mass(), b.inertia);
    body.forceActivationState(ACTIVE_TAG);
    body.setDeactivationTime(0);
    // A kinematic body's velocity is only the trace of its last move; it does not carry over.
    if (!wasDynamic && b.generation > 1) {
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
    }
  }
  body.updateInertiaTensor();
  int bodyFlags = body.getFlags() & ~(BT_DISABLE_WORLD_GRAVITY | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
  if (!rb.UseGravity()) bodyFlags |= BT_DISABLE_WORLD_GRAVITY;
  if (rb.GyroscopicForces()) bodyFlags |= BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
  body.setFlags(bodyFlags);
  body.setGravity(rb.UseGravity() ? world_->getGravity() : btVector3(0, 0, 0));
  // Drag is applied by the world before each step (see SyncIn); Bullet's damping stays off.
  body.setDamping(0, 0);
  body.setSleepingThresholds(kSleepLinear, kSleepAngular);
  uint32_t f = rb.Constraints();
  body.setLinearFactor(btVector3(f & kFreezePositionX ? 0 : 1, f & kFreezePositionY ? 0 : 1, f & kFreezePositionZ ? 0 : 1));
  body.setAngularFactor(btVector3(f & kFreezeRotationX ? 0 : 1, f & kFreezeRotationY ? 0 : 1, f & kFreezeRotationZ ? 0 : 1));
  // Bullet filters impulses through the factors but leaves a velocity already set alone.
  body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
  body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
  if (rb.ContinuousCollision() && !b.parts.empty()) {
    float r = SmallestHalfExtent(*body.getCollisionShape());
    body.setCcdMotionThreshold(r * 0.5f);
    body.setCcdSweptSphereRadius(r * 0.8f);
  } else {
    body.setCcdMotionThreshold(0);
  }
}

}  // namespace engine
