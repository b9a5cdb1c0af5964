// Ray casts against the world, filtered per collider by layer mask and trigger choice.

#include <algorithm>
#include <cmath>
#include <utility>

#include "bullet_math.h"
#include "engine/scene/game_object.h"
#include "world_impl.h"

namespace engine {

using physics_internal::BodyKind;
using physics_internal::BodySlot;

namespace {

// Bullet reports hits as a fraction of the ray; over 10 km a float fraction still resolves
// about a millimetre.
constexpr float kMaxRayLength = 10000.0f;

class RayFilter final : public btCollisionWorld::ClosestRayResultCallback {
 public:
  RayFilter(const btVector3& from, const btVector3& to, uint32_t mask, bool triggers)
      : ClosestRayResultCallback(from, to), mask_(mask), triggers_(triggers) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    auto* slot = static_cast<const BodySlot*>(object->getUserPointer());
    if (!slot || !slot->Solid() || (!triggers_ && slot->kind == BodyKind::Trigger)) return false;
    // Shapes on no layer of the mask are not worth the ray's shape test.
    for (const auto* part : slot->parts)
      if (mask_ & (1u << (part->collider->Owner().Layer() & 31))) return true;
    return false;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    auto* slot = static_cast<const BodySlot*>(r.m_collisionObject->getUserPointer());
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
    Collider* c = slot->parts.size() > 1 ? slot->ColliderAt(child) : slot->ColliderAt(0);
    if (!c || !(mask_ & (1u << (c->Owner().Layer() & 31)))) return m_closestHitFraction;
    collider = c;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }

  Collider* collider = nullptr;

 private:
  uint32_t mask_;
  bool triggers_;
};

// Sets a broadphase walk's ray from `from` to `to`: the direction's inverse and signs the tree's
// slab tests read, and the ray's length as the farthest hit.
void AimAlong(btBroadphaseRayCallback& walk, const btVector3& from, const btVector3& to) {
  btVector3 dir = (to - from).normalized();
  for (int i = 0; i < 3; ++i) {
    walk.m_rayDirectionInverse[i] = dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[i];
    walk.m_signs[i] = walk.m_rayDirectionInverse[i] < 0.0f;
  }
  walk.m_lambda_max = dir.dot(to - from);
}

// The broadphase walk of a ray: like Bullet's own, but boxes (most of a level's scenery) are hit
// by an exact slab test instead of Bullet's general convex cast, which costs thousands of
// instructions per box; other shapes go through Bullet's ray test.
class RayWalk final : public btBroadphaseRayCallback {
 public:
  RayWalk(const btVector3& from, const btVector3& to, RayFilter& filter) : from_(from), to_(to), filter_(filter) {
    fromPose_.setIdentity();
    fromPose_.setOrigin(from);
    toPose_.setIdentity();
    toPose_.setOrigin(to);
    AimAlong(*this, from, to);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (filter_.m_closestHitFraction == 0.0f) return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!filter_.needsCollision(object->getBroadphaseHandle())) return true;
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      HitBox(*object, static_cast<const btBoxShape&>(*shape));
    } else {
      btCollisionWorld::rayTestSingle(fromPose_, toPose_, object, shape, object->getWorldTransform(), filter_);
    }
    return true;
  }

 private:
  // A ray that starts inside the box passes through it, as with Bullet's convex cast.
  void HitBox(const btCollisionObject& object, const btBoxShape& box) {
    const btTransform& pose = object.getWorldTransform();
    btVector3 a = pose.invXform(from_), d = pose.invXform(to_) - a;
    btVector3 h = box.getHalfExtentsWithMargin();
    float enter = 0.0f, exit = 1.0f;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(d[i]) < 1e-12f) {
        if (std::fabs(a[i]) > h[i]) return;
        continue;
      }
      float t0 = (-h[i] - a[i]) / d[i], t1 = (h[i] - a[i]) / d[i];
      if (t0 > t1) std::swap(t0, t1);
      if (t0 > enter) {
        enter = t0;
        axis = i;
      }
      exit = std::min(exit, t1);
      if (enter > exit) return;
    }
    if (axis < 0 || enter >= filter_.m_closestHitFraction) return;
    btVector3 normal(0, 0, 0);
    normal[axis] = d[axis] > 0.0f ? -1.0f : 1.0f;
    btCollisionWorld::LocalRayResult hit(&object, nullptr, pose.getBasis() * normal, enter);
    filter_.addSingleResult(hit, true);
  }

  btVector3 from_, to_;
  btTransform fromPose_, toPose_;
  RayFilter& filter_;
};

// The broadphase walk of a cube swept along a segment: collects the layers of the colliders a ray
// with the same choices could hit whose bounds the cube touches, without testing any shape.
class SweepLayers final : public btBroadphaseRayCallback {
 public:
  SweepLayers(const btVector3& from, const btVector3& to, uint32_t mask, bool triggers)
      : mask_(mask), triggers_(triggers) {
    AimAlong(*this, from, to);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    auto* slot = static_cast<const BodySlot*>(object->getUserPointer());
    // The same bodies as RayFilter::needsCollision lets through.
    if (!slot || !slot->Solid() || (!triggers_ && slot->kind == BodyKind::Trigger)) return true;
    for (const auto* part : slot->parts) layers |= mask_ & (1u << (part->collider->Owner().Layer() & 31));
    return true;
  }

  uint32_t layers = 0;

 private:
  uint32_t mask_;
  bool triggers_;
};

}  // namespace

bool PhysicsWorld::Impl::BeginRay(Vec3 origin, Vec3 direction, float maxDistance, QueryTriggers triggers,
                                  RaySegment& ray) {
  Vec3 dir = direction.Normalized();
  if (dir == Vec3{} || !physics_internal::Finite(origin) || std::isnan(maxDistance) || maxDistance <= 0) return false;
  Flush();
  CheckRayLayers();
  ray.length = std::min(maxDistance, kMaxRayLength);
  ray.from = physics_internal::ToBt(origin);
  ray.to = physics_internal::ToBt(origin + dir * ray.length);
  ray.withTriggers = triggers == QueryTriggers::Collide ||
                     (triggers == QueryTriggers::UseGlobal && settings.queriesHitTriggers);
  return true;
}

uint32_t PhysicsWorld::Impl::LayersAlong(Vec3 origin, Vec3 direction, float maxDistance, float radius, uint32_t mask,
                                         QueryTriggers triggers) {
  RaySegment ray;
  if (!std::isfinite(radius) || !BeginRay(origin, direction, maxDistance, triggers, ray)) return 0;
  const btVector3& from = ray.from;
  const btVector3& to = ray.to;
  // A centimetre more than asked, so that the slab tests' rounding never leaves out a box that
  // one of the rays inside the cube would reach.
  float half = std::max(radius, 0.0f) + 0.01f;
  SweepLayers sweep(from, to, mask, ray.withTriggers);
  broadphase_->SetRayMask(mask);
  broadphase_->rayTest(from, to, sweep, btVector3(-half, -half, -half), btVector3(half, half, half));
  broadphase_->SetRayMask(~0u);
  return sweep.layers;
}

bool PhysicsWorld::Impl::Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, uint32_t mask,
                                 QueryTriggers triggers) {
  RaySegment ray;
  if (!BeginRay(origin, direction, maxDistance, triggers, ray)) return false;
  const btVector3& from = ray.from;
  const btVector3& to = ray.to;
  RayFilter filter(from, to, mask, ray.withTriggers);
  RayWalk walk(from, to, filter);
  broadphase_->SetRayMask(mask);
  broadphase_->rayTest(from, to, walk);
  broadphase_->SetRayMask(~0u);
  if (!filter.hasHit() || !filter.collider) return false;
  if (hit) {
    hit->collider = filter.collider;
    hit->rigidbody = filter.collider->AttachedRigidbody();
    hit->gameObject = &filter.collider->Owner();
    hit->point = physics_internal::FromBt(filter.m_hitPointWorld);
    hit->normal = physics_internal::FromBt(filter.m_hitNormalWorld).Normalized();
    hit->distance = filter.m_closestHitFraction * ray.length;
  }
  return true;
}

}  // namespace engine
