#pragma once
// The broadphase: one bounding-volume tree per object layer. A proxy whose box left its tree
// leaf (grown by a margin and a look-ahead along its motion) is tested in the next pair update
// against the trees of the layers its layer meets, and nowhere else, so bodies on a layer that
// ignores itself (the racers) never search among one another, and a layer that ignores the
// scenery never walks the scenery's tree. Bullet's btDbvtBroadphase, by contrast, searches every
// moving proxy against everything and filters the pairs afterwards.
//
// A proxy's layer is its collision filter group (one bit, PhysicsWorld passes 1 << layer) and
// the layers it meets are its filter mask (the layer's row of the matrix). Pairs still pass the
// overlap filter callback of the pair cache.
//
// Ray casts search only the trees that hold a collider on a layer of the ray's mask. A body's
// colliders may sit on other layers than the body (rays test each collider's own layer), so each
// proxy carries the layers of its colliders (SetRayLayers) and each tree counts them.

#include <btBulletCollisionCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine::physics_internal {

struct BroadphaseSettings {
  /// Room around a proxy's box before it must be re-inserted (Bullet's default is 0.05).
  float margin = 0.05f;
  /// Look-ahead along the motion, in half box sizes (Bullet's default is 0). Measured under
  /// callgrind, instructions per frame: 100 racers on one stage 18.6k / 15.4k / 14.7k / 14.4k per
  /// racer at 0 / 0.5 / 1 / 2; a normal race 56.8k / 56.6k / 56.5k at 0.5 / 1 / 2.
  float prediction = 2.0f;
};

class LayeredBroadphase final : public btBroadphaseInterface {
 public:
  explicit LayeredBroadphase(BroadphaseSettings settings = {});
  ~LayeredBroadphase() override;
  LayeredBroadphase(const LayeredBroadphase&) = delete;
  LayeredBroadphase& operator=(const LayeredBroadphase&) = delete;

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                 int group, int mask, btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
  void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& callback,
               const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;
  void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
  /// Finds the pairs of the proxies that moved out of their leaves, and drops pairs whose leaves
  /// no longer overlap.
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  btOverlappingPairCache* getOverlappingPairCache() override { return pairs_.get(); }
  const btOverlappingPairCache* getOverlappingPairCache() const override { return pairs_.get(); }
  void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
  /// The layers of the proxy's colliders (by default its own layer), for ray pruning.
  void SetRayLayers(btBroadphaseProxy* proxy, uint32_t layers);
  /// Layers the following rayTest calls look for (all by default); trees holding none of them
  /// are not searched.
  void SetRayMask(uint32_t mask) { rayMask_ = mask; }
  void resetPool(btDispatcher*) override {}
  void printStats() override {}

  /// Diagnostics: tree searches and pair-cache offers made by the pair updates so far.
  long long Searches() const { return searches_; }
  long long Offers() const { return offers_; }

  struct Proxy;

 private:
  static constexpr int kLayers = 32;

  void Queue(Proxy& proxy);
  /// Marks the proxy's tree for a rebuild when the proxy's leaf sits far deeper than a balanced
  /// tree of its size would put it.
  void CheckDepth(const Proxy& proxy);
  void CountRayLayers(int tree, uint32_t layers, int delta);
  void Search(Proxy& proxy);
  void DropSeparatedPairs(btDispatcher* dispatcher);

  BroadphaseSettings settings_;
  std::unique_ptr<btHashedOverlappingPairCache> pairs_;
  btDbvt trees_[kLayers];
  bool treeMoved_[kLayers] = {};
  bool treeDeep_[kLayers] = {};
  // Per tree: how many proxies hold a collider on each layer, and the union of those layers.
  int rayCounts_[kLayers][kLayers] = {};
  uint32_t rayLayers_[kLayers] = {};
  uint32_t rayMask_ = ~0u;
  std::vector<Proxy*> moved_;  // proxies to search at the next pair update
  std::vector<Proxy*> spare_;  // proxies of removed bodies, for the next bodies added
  size_t made_ = 0;            // proxies made in all
  btNodeStack stack_;
  btAlignedObjectArray<const btDbvtNode*> rayStack_;
  int lastId_ = 0;
  long long searches_ = 0, offers_ = 0;
};

}  // namespace engine::physics_internal
