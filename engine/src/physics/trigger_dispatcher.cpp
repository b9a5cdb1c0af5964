#include "trigger_dispatcher.h"

#include <cmath>
#include <new>

namespace engine::physics_internal {

namespace {

bool IsBoxTrigger(const btCollisionObjectWrapper& w) {
  return (w.getCollisionObject()->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) &&
         w.getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
}

// Whether the other shape's bounding sphere lies wholly inside the box.
bool WhollyInside(const btCollisionObjectWrapper& box, const btCollisionObjectWrapper& other, btVector3& centre) {
  btVector3 local;
  btScalar radius;
  other.getCollisionShape()->getBoundingSphere(local, radius);
  centre = other.getWorldTransform() * local;
  btVector3 p = box.getWorldTransform().invXform(centre);
  btVector3 half = static_cast<const btBoxShape*>(box.getCollisionShape())->getHalfExtentsWithMargin();
  for (int i = 0; i < 3; ++i)
    if (std::fabs(p[i]) + radius > half[i]) return false;
  return true;
}

// Bullet's algorithm for the pair, skipped while the shape is wholly inside the trigger box: the
// pair's manifold then holds one point at the shape's centre, so the pair stays touching.
class TriggerBoxAlgorithm final : public btCollisionAlgorithm {
 public:
  TriggerBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& info, btCollisionAlgorithm* inner, bool boxFirst)
      : btCollisionAlgorithm(info), inner_(inner), boxFirst_(boxFirst) {}
  ~TriggerBoxAlgorithm() override {
    inner_->~btCollisionAlgorithm();
    m_dispatcher->freeCollisionAlgorithm(inner_);
  }

  void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                        const btDispatcherInfo& info, btManifoldResult* result) override {
    const btCollisionObjectWrapper& box = boxFirst_ ? *body0 : *body1;
    const btCollisionObjectWrapper& other = boxFirst_ ? *body1 : *body0;
    btVector3 centre;
    btPersistentManifold* manifold = InnerManifold();
    if (!manifold || !WhollyInside(box, other, centre)) {
      inner_->processCollision(body0, body1, info, result);
      return;
    }
    result->setPersistentManifold(manifold);
    manifold->clearManifold();
    result->addContactPoint(btVector3(0, 1, 0), centre, -kDepth);
  }
  btScalar calculateTimeOfImpact(btCollisionObject* body0, btCollisionObject* body1, const btDispatcherInfo& info,
                                 btManifoldResult* result) override {
    return inner_->calculateTimeOfImpact(body0, body1, info, result);
  }
  void getAllContactManifolds(btManifoldArray& manifolds) override { inner_->getAllContactManifolds(manifolds); }

 private:
  static constexpr btScalar kDepth = 0.01f;

  // The manifold Bullet's algorithm made at its first run (none before).
  btPersistentManifold* InnerManifold() {
    static btManifoldArray found;  // shared scratch: the world steps on one thread
    found.resize(0);
    inner_->getAllContactManifolds(found);
    return found.size() == 1 ? found[0] : nullptr;
  }

  btCollisionAlgorithm* inner_;
  bool boxFirst_;
};

}  // namespace

btCollisionAlgorithm* TriggerDispatcher::findAlgorithm(const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1,
                                                       btPersistentManifold* sharedManifold,
                                                       ebtDispatcherQueryType queryType) {
  btCollisionAlgorithm* inner = btCollisionDispatcher::findAlgorithm(body0, body1, sharedManifold, queryType);
  if (!inner || queryType != BT_CONTACT_POINT_ALGORITHMS) return inner;
  bool first = IsBoxTrigger(*body0), second = IsBoxTrigger(*body1);
  if (first == second || !(first ? body1 : body0)->getCollisionShape()->isConvex()) return inner;
  btCollisionAlgorithmConstructionInfo info(this, -1);
  info.m_manifold = sharedManifold;
  return new (allocateCollisionAlgorithm(sizeof(TriggerBoxAlgorithm))) TriggerBoxAlgorithm(info, inner, first);
}

}  // namespace engine::physics_internal
