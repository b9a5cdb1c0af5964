// Registration of components and building of the Bullet objects they stand for.

#include <algorithm>
#include <utility>
#include <vector>

#include "bullet_math.h"
#include "engine/core/log.h"
#include "joints.h"
#include "shapes.h"
#include "world_impl.h"

namespace engine {

using physics_internal::BodyKind;
using physics_internal::BodySlot;
using physics_internal::ColliderSlot;
using physics_internal::JointSlot;

namespace {

BodySlot* SlotOf(const btBroadphaseProxy* proxy) {
  auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  return object ? static_cast<BodySlot*>(object->getUserPointer()) : nullptr;
}

// Bullet's solver grows its work arrays (solver bodies, contact, friction and joint rows) to the
// busiest step so far, so the first knock-down of a race (a ragdoll's joints and its limbs'
// contacts) or a pile of new contacts allocated in the middle of a race. They start with room for
// a busy level: a few ragdolls at once and hundreds of contacts. A bigger world grows them once.
class ReservedSolver final : public btSequentialImpulseConstraintSolver {
 public:
  ReservedSolver() {
    constexpr int kBodies = 256, kContacts = 512, kJointRows = 1024, kJoints = 256;
    m_tmpSolverBodyPool.reserve(kBodies);
    m_tmpSolverContactConstraintPool.reserve(kContacts);
    m_tmpSolverContactFrictionConstraintPool.reserve(2 * kContacts);
    m_tmpSolverNonContactConstraintPool.reserve(kJointRows);
    m_orderTmpConstraintPool.reserve(kContacts);
    m_orderFrictionConstraintPool.reserve(2 * kContacts);
    m_orderNonContactConstraintPool.reserve(kJointRows);
    m_tmpConstraintSizesPool.reserve(kJoints);
  }
};

// Decides which pairs of bodies Bullet looks at: the layer matrix, and no pair that could
// neither collide nor report (two static pieces of scenery, two non-dynamic solid bodies, a body
// and its own trigger). Runs inside Bullet, so it reads only slot data, never components.
class PairFilter final : public btOverlapFilterCallback {
 public:
  explicit PairFilter(const uint32_t* masks) : masks_(masks) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const BodySlot* a = SlotOf(p0);
    const BodySlot* b = SlotOf(p1);
    if (!a || !b || !a->Solid() || !b->Solid()) return false;
    if (!(masks_[a->layer] & (1u << b->layer))) return false;
    if (!a->Moves() && !b->Moves()) return false;
    if (a->rigidbody && a->rigidbody == b->rigidbody) return false;
    bool trigger = a->kind == BodyKind::Trigger || b->kind == BodyKind::Trigger;
    return trigger || a->dynamic || b->dynamic;
  }

 private:
  const uint32_t* masks_;
};

Rigidbody* NearestRigidbody(const Collider& c) {
  for (const Transform* t = &c.GetTransform(); t; t = t->Parent()) {
    Rigidbody* rb = t->Owner().GetComponent<Rigidbody>();
    if (rb && rb->Slot()) return rb;
  }
  return nullptr;
}

int DepthOf(const Transform& t) {
  int depth = 0;
  for (const Transform* p = t.Parent(); p; p = p->Parent()) ++depth;
  return depth;
}

// Makes room in the pair cache for `pairs` pairs. The cache doubles its pair array and rebuilds
// its hash table when a new pair finds the array full; here that happens ahead of time, by adding
// stand-in pairs up to the number wanted and taking them out again, newest first. The real pairs
// keep their places in the array, which is the order Bullet goes through them in; only the hash
// chains that find them are rebuilt.
void ReservePairs(btOverlappingPairCache& cache, btDispatcher* dispatcher, int pairs) {
  btBroadphasePairArray& array = cache.getOverlappingPairArray();
  int extra = pairs - array.size();
  if (pairs <= array.capacity() || extra <= 0) return;
  // Proxies that meet everything and nothing real (ids below any the broadphase hands out).
  int count = 2;
  while (count * (count - 1) / 2 < extra) ++count;
  std::vector<btBroadphaseProxy> standIns(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    standIns[static_cast<size_t>(i)].m_collisionFilterGroup = -1;
    standIns[static_cast<size_t>(i)].m_collisionFilterMask = -1;
    standIns[static_cast<size_t>(i)].m_uniqueId = -1 - i;
  }
  btOverlapFilterCallback* filter = cache.getOverlapFilterCallback();
  cache.setOverlapFilterCallback(nullptr);
  std::vector<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>> added;
  added.reserve(static_cast<size_t>(extra));
  for (int i = 0; i < count && static_cast<int>(added.size()) < extra; ++i)
    for (int j = i + 1; j < count && static_cast<int>(added.size()) < extra; ++j) {
      btBroadphaseProxy* a = &standIns[static_cast<size_t>(i)];
      btBroadphaseProxy* b = &standIns[static_cast<size_t>(j)];
      if (cache.addOverlappingPair(a, b)) added.emplace_back(a, b);
    }
  for (auto it = added.rbegin(); it != added.rend(); ++it) cache.removeOverlappingPair(it->first, it->second, dispatcher);
  cache.setOverlapFilterCallback(filter);
}

}  // namespace

Collider* physics_internal::BodySlot::ColliderAt(int index) const {
  if (parts.empty()) return nullptr;
  if (index < 0 || index >= static_cast<int>(parts.size())) index = 0;
  return parts[static_cast<size_t>(index)]->collider;
}

PhysicsWorld::Impl::Impl(const PhysicsSettings& s) : settings(s) {
  std::fill(std::begin(layerMasks), std::end(layerMasks), kAllLayers);
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<physics_internal::TriggerDispatcher>(config_.get());
  broadphase_ = std::make_unique<physics_internal::LayeredBroadphase>();
  solver_ = std::make_unique<ReservedSolver>();
  world_ = std::make_unique<physics_internal::DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                             config_.get(), &emptyShape_);
  filter_ = std::make_unique<PairFilter>(layerMasks);
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  // Bullet recomputes every object's bounds each step by default, sleeping scenery included; a
  // level holds hundreds of static pieces. Bounds of moved scenery are refreshed when the world
  // teleports it (SyncIn), and every body that can move otherwise is awake.
  world_->setForceUpdateAllAabbs(false);
  // Contact records keep their capacity; room for a busy level from the start, so that a step
  // with more contacts than any before does not allocate.
  pairs_.reserve(256);
  nextPairs_.reserve(256);
  events_.reserve(64);
  // A ragdoll's pelvis body looks through the colliders of its whole limb hierarchy when it joins.
  scratch_.reserve(64);
  world_->setGravity(physics_internal::ToBt(settings.gravity));
  world_->getSolverInfo().m_numIterations = settings.solverIterations;
  // Joints correct 80 % of their drift per iteration instead of Bullet's 20 %: a hanging chain
  // of ten links then stays within a centimetre at one sub-step instead of several.
  world_->getSolverInfo().m_erp = 0.8f;
}

PhysicsWorld::Impl::~Impl() {
  for (auto& j : joints_) {
    if (j->constraint) world_->removeConstraint(j->constraint.get());
    j->joint->runtime_.Reset();
  }
  for (auto& b : bodies_)
    if (b->inWorld) world_->removeCollisionObject(b->bt.get());
  for (auto& b : bodies_)
    if (b->kind == BodyKind::Rigid) b->rigidbody->runtime_.Reset();
  for (auto& c : colliders_) c->collider->runtime_.Reset();
}

int PhysicsWorld::Impl::JointCount() const {
  return static_cast<int>(std::count_if(joints_.begin(), joints_.end(), [](auto& j) { return j->constraint != nullptr; }));
}

// --- registration -------------------------------------------------------------------------

void PhysicsWorld::Impl::Add(Rigidbody& rb) {
  if (rb.Slot()) return;
  if (rb.Owner().GetComponent<Rigidbody>() != &rb) {
    Log::Warning("object \"{}\" has two rigid bodies; the second one is ignored", rb.Owner().Name());
    return;
  }
  BodySlot& b = NewBody(BodyKind::Rigid, rb.Owner());
  b.rigidbody = &rb;
  btRigidBody::btRigidBodyConstructionInfo info(rb.Mass(), nullptr, &emptyShape_);
  b.bt = std::make_unique<btRigidBody>(info);
  b.bt->setUserPointer(&b);
  b.Body()->setLinearVelocity(physics_internal::ToBt(rb.velocity_));
  b.Body()->setAngularVelocity(physics_internal::ToBt(rb.angularVelocity_));
  rb.runtime_.slot = &b;
  // The colliders below it may belong to it now.
  scratch_.clear();
  rb.Owner().GetComponentsInChildren<Collider>(scratch_);
  for (Collider* c : scratch_)
    if (c->Slot()) Reattach(*c->Slot());
  anyDirty_ = true;
}

void PhysicsWorld::Impl::Remove(Rigidbody& rb) {
  BodySlot* b = rb.Slot();
  if (!b) return;
  rb.velocity_ = physics_internal::FromBt(b->Body()->getLinearVelocity());
  rb.angularVelocity_ = physics_internal::FromBt(b->Body()->getAngularVelocity());
  // Its colliders fall back to static scenery (or a body above) at the next flush.
  for (ColliderSlot* c : b->parts) {
    c->body = nullptr;
    Reattach(*c);
  }
  b->parts.clear();
  for (auto& other : bodies_)
    if (other->kind == BodyKind::Trigger && other->rigidbody == &rb) {
      other->rigidbody = nullptr;
      Reattach(*other->parts.front());
    }
  rb.runtime_.slot = nullptr;
  DeleteBody(*b);
  anyDirty_ = true;
}

void PhysicsWorld::Impl::Add(Collider& c) {
  if (c.Slot()) return;
  colliders_.push_back(std::make_unique<ColliderSlot>());
  ColliderSlot& slot = *colliders_.back();
  slot.collider = &c;
  c.runtime_.slot = &slot;
  Reattach(slot);
}

void PhysicsWorld::Impl::Reattach(ColliderSlot& c) {
  if (!c.pendingResolve) pendingResolve_.push_back(&c);
  c.pendingResolve = true;
  anyDirty_ = true;
}

void PhysicsWorld::Impl::Remove(Collider& c) {
  ColliderSlot* slot = c.Slot();
  if (!slot) return;
  Detach(*slot);
  DropPairs(&c);
  std::erase(pendingResolve_, slot);
  c.runtime_.slot = nullptr;
  std::erase_if(colliders_, [&](auto& p) { return p.get() == slot; });
}

void PhysicsWorld::Impl::Add(Joint& j) {
  if (j.Slot()) return;
  joints_.push_back(std::make_unique<JointSlot>());
  joints_.back()->joint = &j;
  j.runtime_.slot = joints_.back().get();
  anyDirty_ = true;
  if (!j.GetComponent<Rigidbody>())
    Log::Warning("joint on \"{}\" needs a rigid body on the same object; it waits for one", j.Owner().Name());
}

void PhysicsWorld::Impl::Remove(Joint& j) {
  JointSlot* slot = j.Slot();
  if (!slot) return;
  if (slot->constraint) world_->removeConstraint(slot->constraint.get());
  j.runtime_.slot = nullptr;
  std::erase_if(joints_, [&](auto& p) { return p.get() == slot; });
}

void PhysicsWorld::Impl::ShapeChanged(ColliderSlot& c) {
  c.shapeDirty = true;
  anyDirty_ = true;
  // A collider left out of its body for want of a shape finds its body again.
  if (!c.body) Reattach(c);
}

void PhysicsWorld::Impl::BodyChanged(BodySlot& b) {
  b.dirty = true;
  anyDirty_ = true;
}

void PhysicsWorld::Impl::JointChanged(JointSlot& j) {
  j.dirty = true;
  anyDirty_ = true;
}

void PhysicsWorld::Impl::ReserveMemory(int bodies, int joints) {
  // What the calls asked for adds up, as far as a dozen ragdolls: racers knocked down by one
  // obstacle in the same step are all served, and a field of hundreds does not keep memory for
  // every one of them.
  constexpr int kMostBodies = 120, kMostJoints = 120;
  reservedBodies_ = std::min(reservedBodies_ + std::max(bodies, 0), kMostBodies);
  reservedJoints_ = std::min(reservedJoints_ + std::max(joints, 0), kMostJoints);
  bodies = reservedBodies_;
  joints = reservedJoints_;
  physics_internal::BlockReserve reserve;
  // A body: its slot, its collider's slot and shape (any of the primitives), its Bullet body, its
  // list of parts, and a leaf and a branch in its broadphase tree.
  reserve.Add(sizeof(BodySlot), bodies);
  reserve.Add(sizeof(ColliderSlot), bodies);
  reserve.Add(sizeof(btRigidBody), bodies);
  reserve.Add(sizeof(btBoxShape), bodies);
  reserve.Add(sizeof(btSphereShape), bodies);
  reserve.Add(sizeof(btCapsuleShape), bodies);
  reserve.Add(sizeof(ColliderSlot*), bodies);
  reserve.Add(sizeof(btDbvtNode), 2 * bodies);
  // Its joints' references and collision exceptions: two arrays growing 1, 2, 4, 8 entries.
  for (int entries = 1; entries <= 8; entries *= 2) reserve.Add(entries * sizeof(void*), 2 * bodies);
  // A joint: its slot and a constraint of any kind.
  reserve.Add(sizeof(JointSlot), joints);
  reserve.Add(sizeof(btConeTwistConstraint), joints);
  reserve.Add(sizeof(btHingeConstraint), joints);
  reserve.Add(sizeof(btFixedConstraint), joints);
  // Bullet's arrays that grow with what a step holds (the island search's table, the islands'
  // lists of bodies, contacts and joints, the sorted joints, the pair cache's pairs and hash
  // table) double when they fill: a step with more objects, pairs or a bigger island than any
  // before takes a block of twice the size and frees the old one. Spare blocks of every doubling
  // size, one for each of about a dozen such arrays, serve those steps. (Arrays beyond the pool's
  // largest blocks come from malloc; the pair array is readied below.)
  physics_internal::BlockReserve growth = reserve;
  constexpr int kGrowingArrays = 12;
  for (std::size_t bytes = physics_internal::BlockReserve::kGranule; bytes <= physics_internal::BlockReserve::kLargest;
       bytes *= 2)
    growth.Add(bytes, kGrowingArrays);
  growth.Apply();
  world_->Reserve(reservedBodies_, reservedJoints_);
  // A limb that joins may pair with its neighbours in the hierarchy, the scenery and whatever
  // else it falls among (a ragdoll of ten parts makes about 60).
  constexpr int kPairsPerBody = 16;
  ReservePairs(*world_->getPairCache(), dispatcher_.get(),
               world_->getPairCache()->getNumOverlappingPairs() + kPairsPerBody * reservedBodies_);
  // The world's own lists of what it holds and what moved.
  auto more = [](auto& list, size_t n) { list.reserve(list.size() + n); };
  auto b = static_cast<size_t>(reservedBodies_), j = static_cast<size_t>(reservedJoints_);
  more(bodies_, b);
  more(colliders_, b);
  more(joints_, j);
  more(stepOrder_, b);
  written_.reserve(stepOrder_.size() + b);
  more(pendingResolve_, b);
}

// --- bodies ---------------------------------------------------------------------------------

BodySlot& PhysicsWorld::Impl::NewBody(BodyKind kind, GameObject& object) {
  bodies_.push_back(std::make_unique<BodySlot>());
  BodySlot& b = *bodies_.back();
  b.kind = kind;
  b.object = &object;
  return b;
}

void PhysicsWorld::Impl::DeleteBody(BodySlot& b) {
  RemoveFromWorld(b);
  std::erase(stepOrder_, &b);
  std::erase(fixedOrder_, &b);
  std::erase_if(bodies_, [&](auto& p) { return p.get() == &b; });
}

void PhysicsWorld::Impl::RemoveFromWorld(BodySlot& b) {
  DropJoints(b);
  if (b.inWorld) world_->removeCollisionObject(b.bt.get());
  b.inWorld = false;
  b.dirty = true;
  anyDirty_ = true;
}

void PhysicsWorld::Impl::Detach(ColliderSlot& c) {
  BodySlot* b = c.body;
  c.body = nullptr;
  if (!b) return;
  if (b->kind == BodyKind::Rigid) {
    // The body points at this collider's shape: take the body out until it is rebuilt.
    RemoveFromWorld(*b);
    ReleaseShape(*b, c);
    std::erase(b->parts, &c);
  } else {
    b->parts.clear();
    DeleteBody(*b);
  }
}

void PhysicsWorld::Impl::Resolve(ColliderSlot& c) {
  Collider& col = *c.collider;
  Rigidbody* rb = NearestRigidbody(col);
  BodySlot* b = c.body;
  bool trigger = col.IsTrigger();
  bool fits = b && (trigger ? (b->kind == BodyKind::Trigger && b->rigidbody == rb)
                            : (rb ? b == rb->Slot() : b->kind == BodyKind::Static));
  if (fits) return;
  Detach(c);
  if (!trigger && rb) {
    c.body = rb->Slot();
    c.body->parts.push_back(&c);
    BodyChanged(*c.body);
    return;
  }
  BodySlot& own = NewBody(trigger ? BodyKind::Trigger : BodyKind::Static, col.Owner());
  own.rigidbody = trigger ? rb : nullptr;
  own.parts.push_back(&c);
  c.body = &own;
}

void PhysicsWorld::Impl::Flush() {
  if (!anyDirty_) return;
  for (ColliderSlot* c : pendingResolve_) {
    c->pendingResolve = false;
    Resolve(*c);
  }
  pendingResolve_.clear();
  for (auto& c : colliders_)
    if (c->shapeDirty && c->body) {
      RemoveFromWorld(*c->body);
      ReleaseShape(*c->body, *c);
    }
  bool reorder = false;
  for (auto& b : bodies_)
    if (b->dirty) {
      Rebuild(*b);
      reorder = true;
    }
  for (auto& j : joints_)
    if (!j->constraint || j->dirty) BuildJoint(*j);
  if (reorder) SortStepOrder();
  anyDirty_ = false;
}

void PhysicsWorld::Impl::ReleaseShape(BodySlot& b, const ColliderSlot& c) {
  if (b.compound) {
    b.compound->removeChildShape(c.shape.get());
  } else if (b.bt && b.bt->getCollisionShape() == c.shape.get()) {
    b.bt->setCollisionShape(&emptyShape_);
  }
}

void PhysicsWorld::Impl::SortStepOrder() {
  stepOrder_.clear();
  fixedOrder_.clear();
  int deepest = 0;
  for (auto& b : bodies_)
    if (b->inWorld) {
      b->depth = DepthOf(b->object->GetTransform());
      if (b->kind == BodyKind::Rigid) {
        deepest = std::max(deepest, b->depth);
      } else {
        fixedOrder_.push_back(b.get());
      }
    }
  // Parents before children, so that writing a parent's pose cannot displace a child body
  // already written in the same step; registration order within a depth. One pass per depth
  // (hierarchies are shallow) instead of std::stable_sort, whose buffer was allocated each time
  // a body joined or left mid-race.
  for (int depth = 0; depth <= deepest; ++depth)
    for (auto& b : bodies_)
      if (b->inWorld && b->kind == BodyKind::Rigid && b->depth == depth) stepOrder_.push_back(b.get());
}

void PhysicsWorld::Impl::Rebuild(BodySlot& b) {
  RemoveFromWorld(b);
  b.dirty = false;
  b.generation++;
  b.layer = b.object->Layer() & 31;
  if (b.kind == BodyKind::Rigid) {
    RebuildRigid(b);
  } else {
    RebuildSingle(b);
  }
  b.syncedVersion = b.object->GetTransform().Version();
}

void PhysicsWorld::Impl::RebuildSingle(BodySlot& b) {
  ColliderSlot& c = *b.parts.front();
  if (physics_internal::ShapeStale(c, true)) physics_internal::BuildShape(c, true);
  if (!c.shape) return;  // nothing to collide with; stays out of the world
  if (!b.bt) {
    b.bt = std::make_unique<btCollisionObject>();
    b.bt->setUserPointer(&b);
  }
  Collider& col = *c.collider;
  Vec3 center = col.GetKind() == Collider::Kind::Mesh ? Vec3{} : Scale(col.Center(), col.GetTransform().LossyScale());
  b.offset = btTransform(btQuaternion::getIdentity(), physics_internal::ToBt(center));
  b.bt->setCollisionShape(c.shape.get());
  int flags = b.bt->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                             btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (b.kind == BodyKind::Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  flags |= b.Moves() ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  b.bt->setCollisionFlags(flags);
  // Scenery sleeps (Bullet skips pairs of two sleeping objects); what follows a body stays awake.
  b.bt->forceActivationState(b.Moves() ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  b.bt->setFriction(std::sqrt(std::max(0.0f, col.Friction())));
  b.bt->setRestitution(std::sqrt(Clamp01(col.Bounciness())));
  b.bt->setWorldTransform(physics_internal::PoseOf(b.object->GetTransform()) * b.offset);
  b.dynamic = false;
  world_->addCollisionObject(b.bt.get(), physics_internal::LayerGroup(b.layer), static_cast<int>(layerMasks[b.layer]));
  b.inWorld = true;
  UpdateRayLayers(b);
}

void PhysicsWorld::Impl::DropJoints(const BodySlot& b) {
  for (auto& j : joints_)
    if (j->constraint && (j->a == &b || j->b == &b)) {
      world_->removeConstraint(j->constraint.get());
      j->constraint.reset();
      anyDirty_ = true;
    }
}

void PhysicsWorld::Impl::DropPairs(const Collider* c) {
  std::erase_if(pairs_, [c](const physics_internal::PairKey& k) { return k.a == c || k.b == c; });
}

void PhysicsWorld::Impl::BuildJoint(JointSlot& j) {
  if (j.constraint) {
    world_->removeConstraint(j.constraint.get());
    j.constraint.reset();
  }
  j.dirty = false;
  Joint& joint = *j.joint;
  Rigidbody* own = joint.GetComponent<Rigidbody>();
  BodySlot* a = own ? own->Slot() : nullptr;
  if (!a || !a->inWorld) return;
  BodySlot* b = nullptr;
  if (joint.shared_.connected.Id() != ObjectId{}) {
    // A connected body that is gone or disabled leaves the joint waiting, not pinned to the world.
    Rigidbody* other = joint.shared_.connected.Get();
    b = other ? other->Slot() : nullptr;
    if (!b || !b->inWorld || b == a) return;
  }
  if (joint.shared_.autoConnectedAnchor && !joint.shared_.connectedAnchorTaken) {
    Vec3 world = joint.GetTransform().TransformPoint(joint.shared_.anchor);
    joint.shared_.connectedAnchor = b ? b->object->GetTransform().InverseTransformPoint(world) : world;
    joint.shared_.connectedAnchorTaken = true;
  }
  j.constraint = physics_internal::MakeConstraint(joint, j, *a, b);
  if (!j.constraint) return;
  // Bullet solves every joint as often as the world asks unless the joint names its own count.
  if (joint.shared_.solverIterations > 0) j.constraint->setOverrideNumSolverIterations(joint.shared_.solverIterations);
  j.a = a;
  j.b = b;
  world_->addConstraint(j.constraint.get(), !joint.shared_.enableCollision);
}

}  // namespace engine
