// Memory of bodies that are switched off and on again: a limb hierarchy jointed like a ragdoll,
// off until it is needed, must be able to join the world and leave it again without taking new
// memory from the heap, once memory was reserved or after its first time in the world.

#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/character_joint.h"
#include "physics_fixture.h"

namespace {

using engine::Vec3;
using physicstest::PhysicsTest;

// A trunk with four limbs of two parts each and a head: nine boxes and a ball, nine joints, every
// part nested below the trunk's object as the bones of a character are.
struct Limbs {
  std::vector<engine::Rigidbody*> bodies;
  std::vector<engine::Collider*> colliders;
  std::vector<engine::CharacterJoint*> joints;

  void Switch(bool on) {
    for (auto* b : bodies) b->SetEnabled(on);
    for (auto* c : colliders) c->SetEnabled(on);
    for (auto* j : joints) j->SetEnabled(on);
  }
  bool AllJointsBuilt() const {
    for (auto* j : joints)
      if (!j->IsBuilt()) return false;
    return true;
  }
};

Limbs BuildLimbs(engine::Scene& scene, Vec3 at) {
  Limbs limbs;
  auto part = [&](engine::GameObject* parent, Vec3 local, bool ball) -> engine::GameObject& {
    engine::GameObject& o = scene.CreateObject("part");
    if (parent) o.GetTransform().SetParent(&parent->GetTransform(), false);
    o.GetTransform().SetLocalPosition(local);
    if (ball) {
      limbs.colliders.push_back(&o.AddComponent<engine::SphereCollider>());
    } else {
      auto& box = o.AddComponent<engine::BoxCollider>();
      box.SetSize({0.2f, 0.4f, 0.2f});
      limbs.colliders.push_back(&box);
    }
    engine::Rigidbody& rb = o.AddComponent<engine::Rigidbody>();
    if (!limbs.bodies.empty()) {
      auto& joint = o.AddComponent<engine::CharacterJoint>();
      joint.SetConnectedBody(parent->GetComponent<engine::Rigidbody>());
      joint.SetSwingLimits(40, 40);
      limbs.joints.push_back(&joint);
    }
    limbs.bodies.push_back(&rb);
    return o;
  };
  engine::GameObject& trunk = part(nullptr, at, false);
  part(&trunk, {0, 0.6f, 0}, true);
  for (float side : {-1.0f, 1.0f}) {
    engine::GameObject& arm = part(&trunk, {0.3f * side, 0.2f, 0}, false);
    part(&arm, {0, -0.45f, 0}, false);
    engine::GameObject& leg = part(&trunk, {0.15f * side, -0.5f, 0}, false);
    part(&leg, {0, -0.45f, 0}, false);
  }
  limbs.Switch(false);
  return limbs;
}

class LimbMemoryTest : public PhysicsTest {
 protected:
  LimbMemoryTest() : PhysicsTest(Settings()) {
    Ground();
    // Bodies that stay in the world all along, as in a level under way: the pair cache, the
    // contact list and the island arrays, which grow with the busiest step so far, already have
    // room for the limbs' pairs as well (40 balls on the ground grow them to 64 entries).
    for (int i = 0; i < 40; ++i)
      balls.push_back(&Ball({static_cast<float>(i % 8) * 1.2f - 4, 0.5f, static_cast<float>(i / 8) * 1.2f + 2}));
    Simulate(5);
  }
  static engine::PhysicsSettings Settings() {
    engine::PhysicsSettings s;
    s.substeps = 2;
    return s;
  }
  // Switched on (falling onto the ground), stepped, and off again.
  void Cycle(Limbs& limbs) {
    limbs.Switch(true);
    Simulate(1);
    ASSERT_TRUE(limbs.AllJointsBuilt());
    Simulate(60);
    // Landed on the ground in one piece.
    EXPECT_GT(limbs.bodies.front()->Position().y, 0.0f);
    EXPECT_LT(limbs.bodies.front()->Position().y, 1.5f);
    limbs.Switch(false);
    Simulate(2);
  }

  std::vector<engine::Rigidbody*> balls;
};

TEST_F(LimbMemoryTest, ReservedMemoryServesTheFirstSwitchOn) {
  Limbs limbs = BuildLimbs(Scene(), {0, 1.2f, -3});
  World().ReserveMemory(10, 9);
  long long before = engine::PhysicsWorld::HeapBlocksTaken();
  Cycle(limbs);
  Cycle(limbs);
  EXPECT_EQ(engine::PhysicsWorld::HeapBlocksTaken(), before);
}

TEST_F(LimbMemoryTest, MemoryOfBodiesThatLeftServesTheirReturn) {
  Limbs first = BuildLimbs(Scene(), {0, 1.2f, -3});
  Limbs second = BuildLimbs(Scene(), {-3, 1.2f, -3});
  Cycle(first);
  long long before = engine::PhysicsWorld::HeapBlocksTaken();
  // The same bodies again, then others of the same make in their memory.
  Cycle(first);
  Cycle(second);
  EXPECT_EQ(engine::PhysicsWorld::HeapBlocksTaken(), before);
}

TEST_F(LimbMemoryTest, ReservationsAddUpForHierarchiesOnAtOnce) {
  // Each hierarchy reserves for itself when it is built, as every racer's ragdoll does; two
  // knocked down in the same step are both served.
  Limbs first = BuildLimbs(Scene(), {0, 1.2f, -3});
  World().ReserveMemory(10, 9);
  Limbs second = BuildLimbs(Scene(), {-3, 1.2f, -3});
  World().ReserveMemory(10, 9);
  long long before = engine::PhysicsWorld::HeapBlocksTaken();
  first.Switch(true);
  second.Switch(true);
  Simulate(60);
  EXPECT_TRUE(first.AllJointsBuilt() && second.AllJointsBuilt());
  EXPECT_EQ(engine::PhysicsWorld::HeapBlocksTaken(), before);
}

TEST_F(LimbMemoryTest, ReservedMemoryServesTheBusiestStepSoFar) {
  // Thirty balls falling apart from one another land on one spot and roll off each other: more
  // pairs and contacts and a bigger island than any step before held.
  for (int i = 0; i < 30; ++i)
    balls.push_back(&Ball({static_cast<float>(i % 3) * 0.3f, 2 + static_cast<float>(i) * 1.1f, -8 + static_cast<float>(i % 2) * 0.3f}));
  Simulate(1);
  World().ReserveMemory(10, 9);
  long long before = engine::PhysicsWorld::HeapBlocksTaken();
  Simulate(200);
  EXPECT_EQ(engine::PhysicsWorld::HeapBlocksTaken(), before);
}

}  // namespace
