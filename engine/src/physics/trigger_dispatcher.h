#pragma once
// The collision dispatcher of the world. A pair of convex shapes skips Bullet's narrowphase when
// its answer is known without it: the shapes are clearly farther apart than the contact threshold
// (their bounding boxes say so), or neither moved since the last run (the same point again). Both
// leave the pair's contact manifold exactly as Bullet's own run would. A box trigger (a decision
// zone, a finish line) against a convex shape wholly inside it also keeps touching without GJK
// and EPA: a trigger's contact has no response and reports only its start. A convex shape's run
// against one triangle of a mesh is skipped when the triangle lies clearly beyond the threshold.
// Sphere pairs, spheres against triangles and the remaining cases take Bullet's own algorithms.

#include <btBulletCollisionCommon.h>

namespace engine::physics_internal {

class TriggerDispatcher final : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;

  btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                      btPersistentManifold* sharedManifold, ebtDispatcherQueryType queryType) override;
};

}  // namespace engine::physics_internal
