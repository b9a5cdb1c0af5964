// Contact callbacks: once per contact start, after the step, on both sides, with the other
// collider's object, tag, points and relative velocity; silenced by disabling.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/capsule_collider.h"
#include "engine/physics/collision.h"
#include "physics_fixture.h"

namespace {

using engine::Vec3;
using physicstest::PhysicsTest;

// Records what a component receives.
class Listener : public engine::Component {
 public:
  struct Hit {
    std::string other, tag;
    Vec3 point, normal, relativeVelocity;
    int contacts = 0;
    bool hasRigidbody = false;
    bool inStep = false;
  };
  std::vector<Hit> collisions;
  std::vector<std::string> triggers;
  std::function<void()> onCollision;

  void OnCollisionEnter(const engine::Collision& c) override {
    Hit h{c.gameObject->Name(), c.Tag(), {}, {}, c.relativeVelocity, c.contactCount, c.rigidbody != nullptr,
          engine::Time::InFixedTimeStep()};
    if (c.contactCount > 0) h.point = c.GetContact(0).point, h.normal = c.GetContact(0).normal;
    collisions.push_back(h);
    if (onCollision) onCollision();
  }
  void OnTriggerEnter(engine::Collider& other) override { triggers.push_back(other.Owner().Name()); }
};

TEST_F(PhysicsTest, CollisionEnterFiresOnceOnBothSidesWithContactData) {
  engine::GameObject& ground = Ground();
  ground.SetTag("Ground");
  Listener& groundEars = ground.AddComponent<Listener>();
  engine::Rigidbody& ball = Ball({0, 3, 0});
  ball.Owner().SetTag("Player");
  Listener& ballEars = ball.Owner().AddComponent<Listener>();
  // From 2.5 m above the ground the ball meets it at about sqrt(2 g 2.5) = 7 m/s.
  Simulate(200);
  ASSERT_EQ(ballEars.collisions.size(), 1u);
  ASSERT_EQ(groundEars.collisions.size(), 1u);
  const Listener::Hit& b = ballEars.collisions[0];
  EXPECT_EQ(b.other, "ground");
  EXPECT_EQ(b.tag, "Ground");
  EXPECT_FALSE(b.hasRigidbody);
  EXPECT_GE(b.contacts, 1);
  EXPECT_NEAR(b.point.x, 0.0f, 1e-3f);
  EXPECT_NEAR(b.point.y, 0.0f, 0.08f);  // midway through at most one step's penetration
  EXPECT_NEAR(b.normal.y, 1.0f, 1e-3f);  // from the ground into the ball
  // The other side's velocity minus the receiver's, as it was before the contact resolved.
  EXPECT_NEAR(b.relativeVelocity.y, 7.0f, 0.25f);
  EXPECT_NEAR(b.relativeVelocity.x, 0.0f, 1e-3f);
  const Listener::Hit& g = groundEars.collisions[0];
  EXPECT_EQ(g.other, "ball");
  EXPECT_EQ(g.tag, "Player");
  EXPECT_TRUE(g.hasRigidbody);
  EXPECT_NEAR(g.normal.y, -1.0f, 1e-3f);
  EXPECT_NEAR(g.relativeVelocity.y, -b.relativeVelocity.y, 1e-4f);
}

TEST_F(PhysicsTest, ContactStartsAgainOnlyAfterSeparating) {
  Ground();
  engine::Rigidbody& ball = Ball({0, 0.5f, 0});
  Listener& ears = ball.Owner().AddComponent<Listener>();
  Simulate(100);  // resting: one start, no repeats
  EXPECT_EQ(ears.collisions.size(), 1u);
  ball.SetVelocity({0, 5, 0});
  Simulate(100);  // up, down, and a second start
  EXPECT_EQ(ears.collisions.size(), 2u);
}

TEST_F(PhysicsTest, CallbacksRunAfterTheStepAndMayChangeTheWorld) {
  Ground();
  engine::Rigidbody& ball = Ball({0, 1, 0});
  Listener& ears = ball.Owner().AddComponent<Listener>();
  // The handler destroys and deactivates things; the world must carry on.
  ears.onCollision = [&] {
    World().Simulate(0.02f);  // refused: inside a step's callbacks
    ball.Owner().SetActive(false);
  };
  Simulate(100);
  EXPECT_EQ(ears.collisions.size(), 1u);
  EXPECT_EQ(World().BodyCount(), 1);
}

TEST_F(PhysicsTest, CallbacksComeFromTheEnginesPhysicsStep) {
  Ground();
  Listener& ears = Ball({0, 0.6f, 0}).Owner().AddComponent<Listener>();
  StepSeconds(1.0f);
  ASSERT_EQ(ears.collisions.size(), 1u);
  EXPECT_TRUE(ears.collisions[0].inStep);
}

TEST_F(PhysicsTest, TriggerEnterFiresOnceForTheTriggerAndTheVisitor) {
  engine::GameObject& zone = Create("zone");
  zone.GetTransform().SetPosition({0, 0, 0});
  zone.AddComponent<engine::BoxCollider>().SetTrigger(true);
  Listener& zoneEars = zone.AddComponent<Listener>();
  engine::Rigidbody& ball = Ball({0, 3, 0});
  Listener& ballEars = ball.Owner().AddComponent<Listener>();
  Simulate(100);  // falls through the zone: no collision, one trigger each way
  EXPECT_LT(ball.GetTransform().Position().y, -3.0f);
  EXPECT_EQ(zoneEars.triggers, std::vector<std::string>{"ball"});
  EXPECT_EQ(ballEars.triggers, std::vector<std::string>{"zone"});
  EXPECT_TRUE(ballEars.collisions.empty());
}

TEST_F(PhysicsTest, StaticTriggerMeetsKinematicBodyButNotStaticScenery) {
  engine::GameObject& zone = Create("zone");
  zone.AddComponent<engine::BoxCollider>().SetTrigger(true);
  Listener& ears = zone.AddComponent<Listener>();
  Ground({0, 0, 0});  // overlapping static scenery never reports
  engine::Rigidbody& k = Ball({5, 0, 0}, "walker");
  k.SetKinematic(true);
  Simulate(2);
  for (int i = 0; i < 50; ++i) {
    k.MovePosition(k.Position() - Vec3{0.2f, 0, 0});
    World().Simulate(0.02f);
  }
  EXPECT_EQ(ears.triggers, std::vector<std::string>{"walker"});
}

TEST_F(PhysicsTest, ABodyWhollyInsideATriggerZoneKeepsTouchingUntilItLeaves) {
  // A zone 10 wide; visitors cross it slowly, wait deep inside, cross back out and come in again:
  // two reports each, never one while inside.
  engine::GameObject& zone = Create("zone");
  zone.AddComponent<engine::BoxCollider>().SetSize({10, 4, 4});
  zone.GetComponent<engine::BoxCollider>()->SetTrigger(true);
  Listener& ears = zone.AddComponent<Listener>();
  engine::Rigidbody& walker = Ball({-7, 0, 0}, "walker");
  walker.SetKinematic(true);
  engine::GameObject& runner = Create("runner");
  runner.GetTransform().SetPosition({-7, 0, 1});
  runner.AddComponent<engine::CapsuleCollider>();
  engine::Rigidbody& body = runner.AddComponent<engine::Rigidbody>();
  body.SetUseGravity(false);
  body.SetConstraints(engine::kFreezeAll);
  auto go = [&](float from, float to, int steps) {
    for (int i = 1; i <= steps; ++i) {
      float x = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
      walker.MovePosition({x, 0, 0});
      runner.GetTransform().SetPosition({x, 0, 1});
      World().Simulate(0.02f);
    }
  };
  auto reports = [&](const char* name) { return std::count(ears.triggers.begin(), ears.triggers.end(), name); };
  go(-7, 0, 70);
  go(0, 0, 50);
  EXPECT_EQ(reports("walker"), 1);
  EXPECT_EQ(reports("runner"), 1);
  go(0, 7, 70);
  go(7, 1, 60);
  EXPECT_EQ(reports("walker"), 2);
  EXPECT_EQ(reports("runner"), 2);
}

TEST_F(PhysicsTest, ChildColliderReportsToItsObjectAndToTheBodysObject) {
  Ground();
  engine::GameObject& root = Create("racer");
  root.GetTransform().SetPosition({0, 2, 0});
  Listener& rootEars = root.AddComponent<Listener>();
  engine::GameObject& feet = Create("feet", &root.GetTransform());
  feet.AddComponent<engine::SphereCollider>();
  Listener& feetEars = feet.AddComponent<Listener>();
  engine::GameObject& sensor = Create("sensor", &root.GetTransform());
  sensor.AddComponent<engine::SphereCollider>().SetTrigger(true);
  root.AddComponent<engine::Rigidbody>();
  engine::GameObject& pad = Create("pad");
  pad.GetTransform().SetPosition({0, 0.5f, 0});
  pad.AddComponent<engine::BoxCollider>().SetTrigger(true);
  Simulate(100);
  EXPECT_EQ(feetEars.collisions.size(), 1u);
  EXPECT_EQ(rootEars.collisions.size(), 1u);
  // The body's own trigger does not report the body. The pad reports to the body's object once
  // for each of its colliders that entered; the moving sensor also meets the static ground.
  auto count = [&](const char* name) { return std::count(rootEars.triggers.begin(), rootEars.triggers.end(), name); };
  EXPECT_EQ(count("pad"), 2);
  EXPECT_EQ(count("ground"), 1);
  EXPECT_EQ(count("racer"), 0);
  EXPECT_EQ(rootEars.triggers.size(), 3u);
}

TEST_F(PhysicsTest, DisablingSilencesColliders) {
  Ground();
  engine::Rigidbody& ball = Ball({0, 2, 0});
  Listener& ears = ball.Owner().AddComponent<Listener>();
  engine::GameObject& zone = Create("zone");
  zone.GetTransform().SetPosition({0, 1, 0});
  zone.AddComponent<engine::BoxCollider>().SetTrigger(true);
  zone.SetActive(false);
  ball.Owner().GetComponent<engine::SphereCollider>()->SetEnabled(false);
  Simulate(100);
  // Without its collider the ball falls through everything, silently.
  EXPECT_LT(ball.GetTransform().Position().y, -5.0f);
  EXPECT_TRUE(ears.collisions.empty());
  EXPECT_TRUE(ears.triggers.empty());
  EXPECT_EQ(World().ColliderCount(), 1);
}

TEST_F(PhysicsTest, ReenablingAColliderStartsItsContactAgain) {
  Ground();
  engine::Rigidbody& ball = Ball({0, 0.5f, 0});
  Listener& ears = ball.Owner().AddComponent<Listener>();
  ball.SetConstraints(engine::kFreezePosition);
  Simulate(5);
  auto& sphere = *ball.Owner().GetComponent<engine::SphereCollider>();
  sphere.SetEnabled(false);
  sphere.SetEnabled(true);
  Simulate(5);
  EXPECT_EQ(ears.collisions.size(), 2u);
}

TEST_F(PhysicsTest, LayerMatrixKeepsLayersApart) {
  engine::GameObject& ground = Ground();
  ground.SetLayer(8);
  engine::Rigidbody& ghost = Ball({0, 1, 0}, "ghost");
  ghost.Owner().SetLayer(9);
  engine::Rigidbody& solid = Ball({3, 1, 0}, "solid");
  World().IgnoreLayerCollision(8, 9);
  EXPECT_TRUE(World().GetIgnoreLayerCollision(9, 8));
  EXPECT_FALSE(World().GetIgnoreLayerCollision(8, 8));
  Simulate(50);
  EXPECT_LT(ghost.GetTransform().Position().y, -1.0f);
  EXPECT_NEAR(solid.GetTransform().Position().y, 0.5f, 0.02f);
  // Moving the falling body to another layer lets it collide again.
  ghost.GetTransform().SetPosition({0, 1, 0});
  ghost.SetVelocity({});
  ghost.Owner().SetLayer(0);
  Simulate(50);
  EXPECT_NEAR(ghost.GetTransform().Position().y, 0.5f, 0.02f);
}

}  // namespace
