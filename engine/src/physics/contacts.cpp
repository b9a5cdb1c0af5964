// Contacts: read from Bullet's manifolds after the step, kept as plain records, then handed to
// components once Bullet is done. A pair of colliders reports once when it starts touching and
// again only after it has separated (or one side left the world).

#include <algorithm>

#include "bullet_math.h"
#include "engine/scene/game_object.h"
#include "world_impl.h"

namespace engine {

using physics_internal::BodyKind;
using physics_internal::BodySlot;
using physics_internal::ContactEvent;
using physics_internal::FromBt;
using physics_internal::PairKey;

const std::string& Collision::Tag() const {
  static const std::string kNone;
  return gameObject ? gameObject->Tag() : kNone;
}
bool Collision::CompareTag(std::string_view tag) const { return gameObject && gameObject->CompareTag(tag); }

namespace {

// A new contact needs the surfaces this close; an existing one lasts while Bullet keeps any
// point of the manifold (up to its breaking distance), so resting bodies do not flicker.
constexpr float kTouchDistance = 0.001f;

Vec3 PointVelocity(const BodySlot& b, const btVector3& point) {
  if (b.kind != BodyKind::Rigid) return {};
  btVector3 r = point - b.bt->getWorldTransform().getOrigin();
  return FromBt(b.stepLinear + b.stepAngular.cross(r));
}

void AddPoints(ContactEvent& e, const btPersistentManifold& m, bool swapped) {
  for (int i = 0; i < m.getNumContacts() && e.count < Collision::kMaxContacts; ++i) {
    const btManifoldPoint& p = m.getContactPoint(i);
    ContactPoint& out = e.points[e.count++];
    out.point = FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
    // Bullet's normal points from body 1 towards body 0.
    out.normal = FromBt(swapped ? -p.m_normalWorldOnB : p.m_normalWorldOnB);
    out.separation = p.getDistance();
  }
}

}  // namespace

void PhysicsWorld::Impl::GatherContacts() {
  nextPairs_.clear();
  events_.clear();
  int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold& m = *dispatcher_->getManifoldByIndexInternal(i);
    if (m.getNumContacts() == 0) continue;
    auto* s0 = static_cast<BodySlot*>(m.getBody0()->getUserPointer());
    auto* s1 = static_cast<BodySlot*>(m.getBody1()->getUserPointer());
    if (!s0 || !s1) continue;
    const btManifoldPoint& first = m.getContactPoint(0);
    Collider* c0 = s0->ColliderAt(first.m_index0);
    Collider* c1 = s1->ColliderAt(first.m_index1);
    if (!c0 || !c1 || c0 == c1) continue;
    bool swapped = c1 < c0;
    PairKey key = swapped ? PairKey{c1, c0} : PairKey{c0, c1};
    bool known = std::binary_search(pairs_.begin(), pairs_.end(), key);
    bool touching = false;
    for (int k = 0; k < m.getNumContacts(); ++k) touching |= m.getContactPoint(k).getDistance() <= kTouchDistance;
    if (!known && !touching) continue;
    nextPairs_.push_back(key);
    if (known) continue;
    // Several manifolds may join one pair (a shape against a triangle mesh): one event for all.
    auto it = std::find_if(events_.begin(), events_.end(), [&](const ContactEvent& e) { return e.key == key; });
    if (it == events_.end()) {
      // Sides keep Bullet's order (deterministic for a given build of the world).
      ContactEvent& e = events_.emplace_back();
      e.key = key;
      e.first = c0;
      e.a = Ref<Collider>(c0);
      e.b = Ref<Collider>(c1);
      e.trigger = s0->kind == BodyKind::Trigger || s1->kind == BodyKind::Trigger;
      btVector3 at = (first.getPositionWorldOnA() + first.getPositionWorldOnB()) * 0.5f;
      e.velocityA = PointVelocity(*s0, at);
      e.velocityB = PointVelocity(*s1, at);
      it = events_.end() - 1;
    }
    AddPoints(*it, m, c0 != it->first);
  }
  std::sort(nextPairs_.begin(), nextPairs_.end());
  nextPairs_.erase(std::unique(nextPairs_.begin(), nextPairs_.end()), nextPairs_.end());
  pairs_.swap(nextPairs_);
}

namespace {

// Components of the collider's object, then of its rigid body's object when that is another.
template <typename Call>
void Deliver(Collider& receiver, Call&& call) {
  GameObject* objects[2] = {&receiver.Owner(), nullptr};
  if (Rigidbody* rb = receiver.AttachedRigidbody(); rb && &rb->Owner() != objects[0]) objects[1] = &rb->Owner();
  for (GameObject* o : objects) {
    if (!o) continue;
    // Index loop: a callback may add components. A receiver that leaves the world goes quiet.
    for (size_t i = 0; i < o->ComponentCount() && receiver.InWorld(); ++i) call(o->ComponentAt(i));
  }
}

Collision MakeCollision(const ContactEvent& e, Collider& self, Collider& other, bool selfIsA) {
  Collision c;
  c.collider = &other;
  c.thisCollider = &self;
  c.gameObject = &other.Owner();
  c.rigidbody = other.AttachedRigidbody();
  c.relativeVelocity = selfIsA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
  c.contactCount = e.count;
  for (int i = 0; i < e.count; ++i) {
    c.contacts[i] = e.points[i];
    if (!selfIsA) c.contacts[i].normal = -e.points[i].normal;
  }
  return c;
}

}  // namespace

void PhysicsWorld::Impl::Dispatch() {
  // Game code runs from here on: it may enable, disable or destroy anything, so every event
  // re-checks that both colliders are still in the world.
  for (size_t i = 0; i < events_.size(); ++i) {
    const ContactEvent& e = events_[i];
    for (int side = 0; side < 2; ++side) {
      Collider* a = e.a.Get();
      Collider* b = e.b.Get();
      if (!a || !b || !a->InWorld() || !b->InWorld()) break;
      Collider& self = side == 0 ? *a : *b;
      Collider& other = side == 0 ? *b : *a;
      if (e.trigger) {
        Deliver(self, [&](Component& comp) { comp.OnTriggerEnter(other); });
      } else {
        Collision c = MakeCollision(e, self, other, side == 0);
        Deliver(self, [&](Component& comp) { comp.OnCollisionEnter(c); });
      }
    }
  }
}

}  // namespace engine
