#include "trigger_dispatcher.h"

#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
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

// Whether the box [lo, hi], given in the reference shape's axes, lies farther than `threshold` from
// the reference shape's own bounding box.
bool BoxBeyond(const btCollisionObjectWrapper& reference, const btVector3& lo, const btVector3& hi, btScalar threshold) {
  btVector3 refLo, refHi;
  reference.getCollisionShape()->getAabb(btTransform::getIdentity(), refLo, refHi);
  btScalar gap2 = 0;
  for (int i = 0; i < 3; ++i) {
    btScalar gap = std::max({lo[i] - refHi[i], refLo[i] - hi[i], btScalar(0)});
    gap2 += gap * gap;
  }
  return gap2 > threshold * threshold;
}

// Whether the other shape lies farther than `threshold` from the reference shape: the gap between
// the reference shape's own bounding box and the other's bounding box in the reference shape's
// axes. Bullet's shapes, margins included, lie within their boxes, so none of its algorithms for
// convex pairs (GJK, box-box, sphere-box, the capsule tests) can report a point within the
// threshold. A box's own bounding box is the box itself.
bool Apart(const btCollisionObjectWrapper& reference, const btCollisionObjectWrapper& other, btScalar threshold) {
  btVector3 lo, hi;
  other.getCollisionShape()->getAabb(reference.getWorldTransform().inverseTimes(other.getWorldTransform()), lo, hi);
  return BoxBeyond(reference, lo, hi, threshold);
}

// The same for a triangle of a mesh, from its corners: Bullet's own bounds of a triangle count its
// margin twice.
bool TriangleApart(const btCollisionObjectWrapper& reference, const btCollisionObjectWrapper& triangle,
                   btScalar threshold) {
  const auto& shape = *static_cast<const btTriangleShape*>(triangle.getCollisionShape());
  btTransform relative = reference.getWorldTransform().inverseTimes(triangle.getWorldTransform());
  btVector3 lo = relative(shape.m_vertices1[0]), hi = lo;
  for (int i = 1; i < 3; ++i) {
    btVector3 corner = relative(shape.m_vertices1[i]);
    lo.setMin(corner);
    hi.setMax(corner);
  }
  btVector3 margin(shape.getMargin(), shape.getMargin(), shape.getMargin());
  lo -= margin;
  hi += margin;
  return BoxBeyond(reference, lo, hi, threshold);
}

// A pose, bit for bit (rotation rows and origin, without the padding lanes).
struct PoseKey {
  uint32_t bits[12] = {};
  explicit PoseKey(const btTransform& t = btTransform::getIdentity()) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) bits[r * 3 + c] = std::bit_cast<uint32_t>(t.getBasis()[r][c]);
    for (int c = 0; c < 3; ++c) bits[9 + c] = std::bit_cast<uint32_t>(t.getOrigin()[c]);
  }
  bool operator==(const PoseKey&) const = default;
};

// What Bullet's algorithm reported in one run: at most one point (GJK and the sphere-box test
// report one; a box-box run with several is not kept).
struct Report {
  int count = 0;
  float normal[3] = {}, point[3] = {}, depth = 0;
  bool identifiers = false;  // the algorithm named shape parts itself: not replayed
};

// The result Bullet's algorithm writes to: passes every point on to the pair's own result and
// notes it. The algorithm's own calls (the manifold, refreshing it) act on the same manifold and
// bodies as the pair's result.
class RecordingResult final : public btManifoldResult {
 public:
  RecordingResult(btManifoldResult& out, Report& report)
      : btManifoldResult(out.getBody0Wrap(), out.getBody1Wrap()), out_(out), report_(report) {
    m_closestPointDistanceThreshold = out.m_closestPointDistanceThreshold;
    setPersistentManifold(out.getPersistentManifold());
    report_ = Report{};
  }
  void setShapeIdentifiersA(int partId, int index) override {
    report_.identifiers = true;
    out_.setShapeIdentifiersA(partId, index);
  }
  void setShapeIdentifiersB(int partId, int index) override {
    report_.identifiers = true;
    out_.setShapeIdentifiersB(partId, index);
  }
  void addContactPoint(const btVector3& normal, const btVector3& point, btScalar depth) override {
    if (report_.count++ == 0) {
      for (int i = 0; i < 3; ++i) {
        report_.normal[i] = normal[i];
        report_.point[i] = point[i];
      }
      report_.depth = depth;
    }
    out_.setPersistentManifold(getPersistentManifold());
    out_.addContactPoint(normal, point, depth);
  }

 private:
  btManifoldResult& out_;
  Report& report_;
};

// Owns Bullet's own algorithm for a pair and forwards to it whatever the wrapper leaves as it is.
class WrappedAlgorithm : public btCollisionAlgorithm {
 public:
  WrappedAlgorithm(const btCollisionAlgorithmConstructionInfo& info, btCollisionAlgorithm* inner)
      : btCollisionAlgorithm(info), inner_(inner) {}
  ~WrappedAlgorithm() override {
    inner_->~btCollisionAlgorithm();
    m_dispatcher->freeCollisionAlgorithm(inner_);
  }
  btScalar calculateTimeOfImpact(btCollisionObject* body0, btCollisionObject* body1, const btDispatcherInfo& info,
                                 btManifoldResult* result) override {
    return inner_->calculateTimeOfImpact(body0, body1, info, result);
  }
  void getAllContactManifolds(btManifoldArray& manifolds) override { inner_->getAllContactManifolds(manifolds); }

 protected:
  // Room for rounding between the bounding-box gap and Bullet's distances (a millimetre; theirs
  // are good to a few micrometres at stage sizes).
  static constexpr btScalar kSlack = 0.001f;

  btCollisionAlgorithm* inner_;
};

// Bullet's algorithm for a pair of convex shapes, skipped when its answer is known:
// - the shapes farther apart than the contact threshold: Bullet would find nothing, so only the
//   manifold's earlier points age, as they would after its run;
// - a box trigger with the other shape wholly inside it: the pair's manifold then holds one point
//   at the shape's centre, so the pair stays touching (a trigger's contact has no response and
//   reports only its start; Bullet would run GJK and then EPA for the penetration depth);
// - both poses bit for bit those of the last run: Bullet's narrowphase depends on nothing else
//   (shapes and thresholds are fixed for the pair's life), so its point is added again.
// Contacts between solid shapes come out exactly as Bullet's, so the solver sees the same.
class ConvexPairAlgorithm final : public WrappedAlgorithm {
 public:
  /// `referenceFirst`: body 0 is the shape the other is measured against (a box where there is
  /// one); `trigger`: that shape is a box trigger.
  ConvexPairAlgorithm(const btCollisionAlgorithmConstructionInfo& info, btCollisionAlgorithm* inner, bool referenceFirst,
                      bool trigger)
      : WrappedAlgorithm(info, inner), referenceFirst_(referenceFirst), trigger_(trigger) {}

  void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                        const btDispatcherInfo& info, btManifoldResult* result) override {
    const btCollisionObjectWrapper& reference = referenceFirst_ ? *body0 : *body1;
    const btCollisionObjectWrapper& other = referenceFirst_ ? *body1 : *body0;
    btPersistentManifold* manifold = InnerManifold();
    if (!manifold) {
      RunInner(body0, body1, info, result);
      return;
    }
    result->setPersistentManifold(manifold);
    // Apart first: it is the common case, and excludes being inside.
    btScalar threshold = manifold->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold;
    if (Apart(reference, other, threshold + kSlack)) {
      result->refreshContactPoints();
      return;
    }
    btVector3 centre;
    if (trigger_ && WhollyInside(reference, other, centre)) {
      manifold->clearManifold();
      result->addContactPoint(btVector3(0, 1, 0), centre, -kDepth);
      return;
    }
    if (known_ && report_.count <= 1 && !report_.identifiers && PoseKey(reference.getWorldTransform()) == referencePose_ &&
        PoseKey(other.getWorldTransform()) == otherPose_ && result->m_closestPointDistanceThreshold == closest_) {
      if (report_.count == 1)
        result->addContactPoint(btVector3(report_.normal[0], report_.normal[1], report_.normal[2]),
                                btVector3(report_.point[0], report_.point[1], report_.point[2]), report_.depth);
      result->refreshContactPoints();
      return;
    }
    RunInner(body0, body1, info, result);
  }

 private:
  static constexpr btScalar kDepth = 0.01f;

  // The manifold Bullet's algorithm made at its first run (none before). Only an algorithm that
  // made its own manifold refreshes it at the end of a run, which the shortcuts above repeat.
  btPersistentManifold* InnerManifold() {
    static btManifoldArray found;  // shared scratch: the world steps on one thread
    found.resize(0);
    inner_->getAllContactManifolds(found);
    return found.size() == 1 ? found[0] : nullptr;
  }

  void RunInner(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                const btDispatcherInfo& info, btManifoldResult* result) {
    RecordingResult recording(*result, report_);
    inner_->processCollision(body0, body1, info, &recording);
    result->setPersistentManifold(recording.getPersistentManifold());
    const btCollisionObjectWrapper& reference = referenceFirst_ ? *body0 : *body1;
    const btCollisionObjectWrapper& other = referenceFirst_ ? *body1 : *body0;
    referencePose_ = PoseKey(reference.getWorldTransform());
    otherPose_ = PoseKey(other.getWorldTransform());
    closest_ = result->m_closestPointDistanceThreshold;
    known_ = true;
  }

  PoseKey referencePose_, otherPose_;
  Report report_;
  btScalar closest_ = 0;
  bool referenceFirst_;
  bool trigger_;
  bool known_ = false;
};

// Bullet's algorithm for a convex shape (not a sphere) against one triangle of a mesh, skipped when
// the triangle lies clearly beyond the contact threshold. The triangle's algorithm adds points to
// the mesh pair's manifold and leaves ageing them to the mesh pair, so a run that finds nothing
// does nothing.
class TriangleAlgorithm final : public WrappedAlgorithm {
 public:
  TriangleAlgorithm(const btCollisionAlgorithmConstructionInfo& info, btCollisionAlgorithm* inner,
                    btPersistentManifold* manifold, bool convexFirst)
      : WrappedAlgorithm(info, inner), manifold_(manifold), convexFirst_(convexFirst) {}
  void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                        const btDispatcherInfo& info, btManifoldResult* result) override {
    const btCollisionObjectWrapper& convex = convexFirst_ ? *body0 : *body1;
    const btCollisionObjectWrapper& triangle = convexFirst_ ? *body1 : *body0;
    btScalar threshold = manifold_->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold;
    if (TriangleApart(convex, triangle, threshold + kSlack)) {
      result->setPersistentManifold(manifold_);
      return;
    }
    inner_->processCollision(body0, body1, info, result);
  }

 private:
  btPersistentManifold* manifold_;
  bool convexFirst_;
};

// The dispatcher's pool hands out blocks the size of Bullet's largest pair algorithm.
static_assert(sizeof(ConvexPairAlgorithm) <= sizeof(btCompoundCompoundCollisionAlgorithm));
static_assert(sizeof(TriangleAlgorithm) <= sizeof(btCompoundCompoundCollisionAlgorithm));

}  // namespace

btCollisionAlgorithm* TriggerDispatcher::findAlgorithm(const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1,
                                                       btPersistentManifold* sharedManifold,
                                                       ebtDispatcherQueryType queryType) {
  btCollisionAlgorithm* inner = btCollisionDispatcher::findAlgorithm(body0, body1, sharedManifold, queryType);
  if (!inner || queryType != BT_CONTACT_POINT_ALGORITHMS) return inner;
  const btCollisionShape* shape0 = body0->getCollisionShape();
  const btCollisionShape* shape1 = body1->getCollisionShape();
  if (!shape0->isConvex() || !shape1->isConvex()) return inner;
  // A triangle of a mesh comes with the mesh pair's manifold and goes after one run. Against a
  // sphere Bullet's own test is cheaper than the shortcut.
  bool triangle0 = shape0->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE;
  bool triangle1 = shape1->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE;
  if (sharedManifold) {
    const btCollisionShape* convex = triangle0 ? shape1 : shape0;
    if (triangle0 == triangle1 || convex->getShapeType() == SPHERE_SHAPE_PROXYTYPE) return inner;
    btCollisionAlgorithmConstructionInfo info(this, -1);
    return new (allocateCollisionAlgorithm(sizeof(TriangleAlgorithm)))
        TriangleAlgorithm(info, inner, sharedManifold, triangle1);
  }
  // Convex pairs of their own. Two spheres keep Bullet's algorithm, which is cheaper than the
  // shortcuts.
  if (shape0->getShapeType() == SPHERE_SHAPE_PROXYTYPE && shape1->getShapeType() == SPHERE_SHAPE_PROXYTYPE) return inner;
  bool trigger0 = IsBoxTrigger(*body0), trigger1 = IsBoxTrigger(*body1);
  bool referenceFirst = trigger0 || (!trigger1 && shape0->getShapeType() == BOX_SHAPE_PROXYTYPE) ||
                        (!trigger1 && shape1->getShapeType() != BOX_SHAPE_PROXYTYPE);
  bool trigger = (referenceFirst ? trigger0 : trigger1) && trigger0 != trigger1;
  btCollisionAlgorithmConstructionInfo info(this, -1);
  return new (allocateCollisionAlgorithm(sizeof(ConvexPairAlgorithm)))
      ConvexPairAlgorithm(info, inner, referenceFirst, trigger);
}

}  // namespace engine::physics_internal
