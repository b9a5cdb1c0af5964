#pragma once
// The collision dispatcher of the world. A box trigger (a decision zone, a finish line) against a
// convex shape wholly inside it keeps touching without Bullet's narrowphase: that pair would run
// GJK and then EPA for the penetration depth every step, for nothing but "still touching" (a
// trigger's contact has no response and reports only its start). Shapes near the box's faces,
// and every other pair, take Bullet's own algorithms.

#include <btBulletCollisionCommon.h>

namespace engine::physics_internal {

class TriggerDispatcher final : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;

  btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                      btPersistentManifold* sharedManifold, ebtDispatcherQueryType queryType) override;
};

}  // namespace engine::physics_internal
