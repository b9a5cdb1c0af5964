#include "layered_broadphase.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace engine::physics_internal {

struct LayeredBroadphase::Proxy : btBroadphaseProxy {
  Proxy(const btVector3& aabbMin, const btVector3& aabbMax, void* user, int group, int mask)
      : btBroadphaseProxy(aabbMin, aabbMax, user, group, mask) {}
  btDbvtNode* leaf = nullptr;
  int layer = 0;
  uint32_t rayLayers = 0;  // layers of the body's colliders
  bool queued = false;  // in moved_, to be searched at the next pair update
};

namespace {

using Proxy = LayeredBroadphase::Proxy;

// A rebuilt tree pairs up groups of this many leaves bottom-up (cubic in the group) below its
// top-down splits.
constexpr int kSmallGroup = 8;

int LayerOf(int group) {
  auto bits = static_cast<uint32_t>(group);
  return bits ? std::countr_zero(bits) : 0;
}

// Offers every leaf met by a search to the pair cache (which runs the overlap filter).
struct PairOffer final : btDbvt::ICollide {
  PairOffer(Proxy& self, btOverlappingPairCache& cache, long long& offers) : self(self), cache(cache), offers(offers) {}
  void Process(const btDbvtNode* leaf) override {
    auto* other = static_cast<Proxy*>(leaf->data);
    if (other == &self) return;
    ++offers;
    cache.addOverlappingPair(&self, other);
  }
  Proxy& self;
  btOverlappingPairCache& cache;
  long long& offers;
};

struct RayVisit final : btDbvt::ICollide {
  explicit RayVisit(btBroadphaseRayCallback& callback) : callback(callback) {}
  void Process(const btDbvtNode* leaf) override { callback.process(static_cast<btBroadphaseProxy*>(leaf->data)); }
  btBroadphaseRayCallback& callback;
};

struct BoxVisit final : btDbvt::ICollide {
  explicit BoxVisit(btBroadphaseAabbCallback& callback) : callback(callback) {}
  void Process(const btDbvtNode* leaf) override { callback.process(static_cast<btBroadphaseProxy*>(leaf->data)); }
  btBroadphaseAabbCallback& callback;
};

struct DeleteProxies final : btDbvt::ICollide {
  void Process(const btDbvtNode* leaf) override { delete static_cast<Proxy*>(leaf->data); }
};

}  // namespace

LayeredBroadphase::LayeredBroadphase(BroadphaseSettings settings)
    : settings_(settings), pairs_(std::make_unique<btHashedOverlappingPairCache>()) {}

LayeredBroadphase::~LayeredBroadphase() {
  DeleteProxies remove;
  for (btDbvt& tree : trees_)
    if (tree.m_root) btDbvt::enumLeaves(tree.m_root, remove);
  for (Proxy* proxy : spare_) delete proxy;
}

btBroadphaseProxy* LayeredBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* user,
                                                  int group, int mask, btDispatcher*) {
  // A body switched off and on again (a racer's capsule on each knock-down) takes a proxy back.
  Proxy* proxy = nullptr;
  if (spare_.empty()) {
    proxy = new Proxy(aabbMin, aabbMax, user, group, mask);
    // Room on the spare and moved lists for every proxy there is, so that a step in which more
    // bodies move, or more are removed, than ever before does not grow them.
    ++made_;
    for (auto* list : {&spare_, &moved_})
      if (list->capacity() < made_) list->reserve(2 * made_);
  } else {
    proxy = spare_.back();
    spare_.pop_back();
    *proxy = Proxy(aabbMin, aabbMax, user, group, mask);
  }
  // The pair cache orders and hashes pairs by these ids.
  proxy->m_uniqueId = ++lastId_;
  proxy->layer = LayerOf(group);
  proxy->leaf = nullptr;
  proxy->rayLayers = 0;
  // A body without a collider (a racer's root, carried along the track) can neither touch nor be
  // hit: it stays out of the trees, where it would be re-inserted at every step it moves.
  if (shapeType == EMPTY_SHAPE_PROXYTYPE) return proxy;
  btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
  proxy->leaf = trees_[proxy->layer].insert(box, proxy);
  proxy->rayLayers = 1u << proxy->layer;
  CountRayLayers(proxy->layer, proxy->rayLayers, 1);
  treeMoved_[proxy->layer] = true;
  CheckDepth(*proxy);
  Queue(*proxy);
  return proxy;
}

void LayeredBroadphase::destroyProxy(btBroadphaseProxy* absProxy, btDispatcher* dispatcher) {
  auto* proxy = static_cast<Proxy*>(absProxy);
  if (proxy->leaf) trees_[proxy->layer].remove(proxy->leaf);
  CountRayLayers(proxy->layer, proxy->rayLayers, -1);
  pairs_->removeOverlappingPairsContainingProxy(proxy, dispatcher);
  if (proxy->queued) std::erase(moved_, proxy);
  spare_.push_back(proxy);
}

void LayeredBroadphase::setAabb(btBroadphaseProxy* absProxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                btDispatcher*) {
  auto* proxy = static_cast<Proxy*>(absProxy);
  btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
  // The look-ahead points the way the box went, so a body running on keeps inside its leaf for
  // several steps.
  btVector3 ahead = (aabbMax - aabbMin) * (0.5f * settings_.prediction);
  btVector3 delta = aabbMin - proxy->m_aabbMin;
  for (int i = 0; i < 3; ++i)
    if (delta[i] < 0) ahead[i] = -ahead[i];
  proxy->m_aabbMin = aabbMin;
  proxy->m_aabbMax = aabbMax;
  if (!proxy->leaf || !trees_[proxy->layer].update(proxy->leaf, box, ahead, settings_.margin)) return;
  treeMoved_[proxy->layer] = true;
  CheckDepth(*proxy);
  Queue(*proxy);
}

void LayeredBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
  aabbMin = proxy->m_aabbMin;
  aabbMax = proxy->m_aabbMax;
}

void LayeredBroadphase::SetRayLayers(btBroadphaseProxy* absProxy, uint32_t layers) {
  auto* proxy = static_cast<Proxy*>(absProxy);
  if (!proxy->leaf || proxy->rayLayers == layers) return;
  CountRayLayers(proxy->layer, proxy->rayLayers, -1);
  proxy->rayLayers = layers;
  CountRayLayers(proxy->layer, layers, 1);
}

void LayeredBroadphase::CountRayLayers(int tree, uint32_t layers, int delta) {
  for (uint32_t bits = layers; bits; bits &= bits - 1) {
    int layer = std::countr_zero(bits);
    int& count = rayCounts_[tree][layer];
    count += delta;
    if (count > 0) {
      rayLayers_[tree] |= 1u << layer;
    } else {
      rayLayers_[tree] &= ~(1u << layer);
    }
  }
}

void LayeredBroadphase::CheckDepth(const Proxy& proxy) {
  // A leaf goes in where it is nearest, from the root down. Leaves added in a row (a stage's
  // pieces one after another, racers along a lane) then hang one below the other: 500 racers made a
  // chain 500 deep, and every re-insertion walked all of it.
  const btDbvt& tree = trees_[proxy.layer];
  int limit = 4 * static_cast<int>(std::bit_width(static_cast<unsigned>(tree.m_leaves))) + 4;
  int depth = 0;
  for (const btDbvtNode* n = proxy.leaf; n && depth <= limit; n = n->parent) ++depth;
  if (depth > limit) treeDeep_[proxy.layer] = true;
}

void LayeredBroadphase::Queue(Proxy& proxy) {
  if (proxy.queued) return;
  proxy.queued = true;
  moved_.push_back(&proxy);
}

void LayeredBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  for (int layer = 0; layer < kLayers; ++layer) {
    if (!treeMoved_[layer]) continue;
    treeMoved_[layer] = false;
    btDbvt& tree = trees_[layer];
    if (treeDeep_[layer]) {
      // Rebuilt balanced, splitting at the middle along the widest axis down to small groups.
      treeDeep_[layer] = false;
      tree.optimizeTopDown(kSmallGroup);
    }
    tree.optimizeIncremental(1 + tree.m_leaves / 100);
  }
  if (moved_.empty()) return;
  for (Proxy* proxy : moved_) {
    proxy->queued = false;
    Search(*proxy);
  }
  moved_.clear();
  DropSeparatedPairs(dispatcher);
}

void LayeredBroadphase::Search(Proxy& proxy) {
  auto meets = static_cast<uint32_t>(proxy.m_collisionFilterMask);
  PairOffer offer(proxy, *pairs_, offers_);
  for (int layer = 0; layer < kLayers; ++layer) {
    const btDbvt& tree = trees_[layer];
    if (!(meets & (1u << layer)) || !tree.m_root) continue;
    ++searches_;
    tree.collideTVNoStackAlloc(tree.m_root, proxy.leaf->volume, stack_, offer);
  }
}

void LayeredBroadphase::DropSeparatedPairs(btDispatcher* dispatcher) {
  btBroadphasePairArray& pairs = pairs_->getOverlappingPairArray();
  // Backwards: removing a pair moves the last one into its place, which was already looked at.
  for (int i = pairs.size() - 1; i >= 0; --i) {
    auto* a = static_cast<Proxy*>(pairs[i].m_pProxy0);
    auto* b = static_cast<Proxy*>(pairs[i].m_pProxy1);
    if (!Intersect(a->leaf->volume, b->leaf->volume)) pairs_->removeOverlappingPair(a, b, dispatcher);
  }
}

void LayeredBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& callback,
                                const btVector3& aabbMin, const btVector3& aabbMax) {
  RayVisit visit(callback);
  for (int layer = 0; layer < kLayers; ++layer) {
    const btDbvt& tree = trees_[layer];
    if (tree.m_root && (rayLayers_[layer] & rayMask_))
      tree.rayTestInternal(tree.m_root, rayFrom, rayTo, callback.m_rayDirectionInverse, callback.m_signs,
                           callback.m_lambda_max, aabbMin, aabbMax, rayStack_, visit);
  }
}

void LayeredBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
  BoxVisit visit(callback);
  btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
  for (const btDbvt& tree : trees_)
    if (tree.m_root) tree.collideTVNoStackAlloc(tree.m_root, box, stack_, visit);
}

void LayeredBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
  btDbvtVolume bounds;
  bool any = false;
  for (const btDbvt& tree : trees_) {
    if (!tree.m_root) continue;
    if (any) {
      Merge(bounds, tree.m_root->volume, bounds);
    } else {
      bounds = tree.m_root->volume;
      any = true;
    }
  }
  if (!any) bounds = btDbvtVolume::FromCR(btVector3(0, 0, 0), 0);
  aabbMin = bounds.Mins();
  aabbMax = bounds.Maxs();
}

}  // namespace engine::physics_internal
