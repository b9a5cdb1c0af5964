// Ray casts against the world, filtered per collider by layer mask and trigger choice.

#include <algorithm>
#include <cmath>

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
    return slot && slot->Solid() && (triggers_ || slot->kind != BodyKind::Trigger);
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

}  // namespace

bool PhysicsWorld::Impl::Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, uint32_t mask,
                                 QueryTriggers triggers) {
  Vec3 dir = direction.Normalized();
  if (dir == Vec3{} || !physics_internal::Finite(origin) || std::isnan(maxDistance) || maxDistance <= 0) return false;
  Flush();
  float length = std::min(maxDistance, kMaxRayLength);
  btVector3 from = physics_internal::ToBt(origin);
  btVector3 to = physics_internal::ToBt(origin + dir * length);
  bool withTriggers = triggers == QueryTriggers::Collide ||
                      (triggers == QueryTriggers::UseGlobal && settings.queriesHitTriggers);
  RayFilter filter(from, to, mask, withTriggers);
  world_->rayTest(from, to, filter);
  if (!filter.hasHit() || !filter.collider) return false;
  if (hit) {
    hit->collider = filter.collider;
    hit->rigidbody = filter.collider->AttachedRigidbody();
    hit->gameObject = &filter.collider->Owner();
    hit->point = physics_internal::FromBt(filter.m_hitPointWorld);
    hit->normal = physics_internal::FromBt(filter.m_hitNormalWorld).Normalized();
    hit->distance = filter.m_closestHitFraction * length;
  }
  return true;
}

}  // namespace engine
