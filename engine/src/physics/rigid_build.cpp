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
  Quat r = (inv * t.Rotation()).Normalized();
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
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.parts.size()));

  // Drop parts whose shapes came out empty (a mesh collider without a mesh).
  for (ColliderSlot* c : b.parts)
    if (physics_internal::ShapeStale(*c, kinematic)) physics_internal::BuildShape(*c, kinematic);
  std::erase_if(b.parts, [](ColliderSlot* c) {
    if (c->shape) return false;
    c->body = nullptr;
    return true;
  });

  float total = 0;
  btVector3 com(0, 0, 0);
  for (ColliderSlot* c : b.parts) {
    float v = physics_internal::ShapeVolume(*c);
    com += LocalPose(t, *c->collider).getOrigin() * v;
    total += v;
  }
  if (total > 0) com /= total;
  b.offset = com;

  btVector3 inertia(0, 0, 0);
  for (ColliderSlot* c : b.parts) {
    btTransform local = LocalPose(t, *c->collider);
    local.setOrigin(local.getOrigin() - com);
    compound->addChildShape(local, c->shape.get());
    float m = rb.Mass() * physics_internal::ShapeVolume(*c) / total;
    inertia += MovedInertia(*c->shape, m, local.getBasis(), local.getOrigin());
  }
  if (b.parts.empty()) inertia = btVector3(1, 1, 1) * (kBareInertia * rb.Mass());

  body.setCollisionShape(b.parts.empty() ? static_cast<btCollisionShape*>(&emptyShape_) : compound.get());
  b.compound = std::move(compound);
  b.inertia = inertia;
  if (!b.parts.empty()) {
    const Collider& first = *b.parts.front()->collider;
    body.setFriction(std::sqrt(std::max(0.0f, first.Friction())));
    body.setRestitution(std::sqrt(Clamp01(first.Bounciness())));
  }
  ApplyBodySettings(b);
  body.setCenterOfMassTransform(physics_internal::PoseOf(t) * btTransform(btQuaternion::getIdentity(), com));
  body.setInterpolationWorldTransform(body.getWorldTransform());
  world_->addRigidBody(&body);
  b.inWorld = true;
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
  int bodyFlags = body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
  if (!rb.UseGravity()) bodyFlags |= BT_DISABLE_WORLD_GRAVITY;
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
