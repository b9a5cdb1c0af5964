// Rigid bodies: integration, force modes, kinematic moves, settings, and life in the scene.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_joint.h"
#include "physics_fixture.h"

namespace {

using engine::ForceMode;
using engine::Vec3;
using physicstest::PhysicsTest;

class FallTest : public PhysicsTest, public ::testing::WithParamInterface<float> {};

// Semi-implicit Euler (what Bullet integrates) lands below the exact parabola by g * dt * t / 2;
// the error bound halves with the step, so both step lengths must stay inside their own bound.
TEST_P(FallTest, FreeFallFollowsTheParabolaWithinTheIntegratorsError) {
  const float dt = GetParam();
  engine::Time::SetFixedDeltaTime(dt);
  engine::Rigidbody& rb = Ball({0, 100, 0});
  Step(60);  // one second of frames, run through the engine's physics steps
  float t = static_cast<float>(Engine().PhysicsStepCount()) * dt;
  ASSERT_GT(t, 0.9f);
  float exact = 100.0f - 0.5f * 9.81f * t * t;
  float y = rb.GetTransform().Position().y;
  EXPECT_LE(y, exact + 1e-3f);
  EXPECT_NEAR(y, exact, 0.5f * 9.81f * dt * t + 2e-3f);
  EXPECT_NEAR(rb.Velocity().y, -9.81f * t, 1e-3f);
  EXPECT_NEAR(rb.GetTransform().Position().x, 0.0f, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(StepLengths, FallTest, ::testing::Values(0.02f, 0.005f));

struct ForceCase {
  ForceMode mode;
  Vec3 expected;  // velocity after one 0.02 s step of AddForce((0, 0, 10)) on a 2 kg body
};

TEST_F(PhysicsTest, ForceModesChangeVelocityAsDocumented) {
  const ForceCase cases[] = {
      {ForceMode::Force, {0, 0, 10.0f / 2.0f * 0.02f}},
      {ForceMode::Acceleration, {0, 0, 10.0f * 0.02f}},
      {ForceMode::Impulse, {0, 0, 10.0f / 2.0f}},
      {ForceMode::VelocityChange, {0, 0, 10.0f}},
  };
  World().SetGravity({0, 0, 0});
  for (const ForceCase& c : cases) {
    engine::Rigidbody& rb = Ball({0, 0, 0});
    rb.SetMass(2.0f);
    rb.AddForce({0, 0, 10}, c.mode);
    Simulate(1);
    EXPECT_NEAR(rb.Velocity().z, c.expected.z, 1e-4f) << static_cast<int>(c.mode);
    // A continuous force lasts one step only.
    Simulate(1);
    EXPECT_NEAR(rb.Velocity().z, c.expected.z, 1e-4f) << static_cast<int>(c.mode);
    Scene().Destroy(rb.Owner());
    Step();
  }
}

TEST_F(PhysicsTest, TorqueModesScaleByInertiaOrNot) {
  World().SetGravity({0, 0, 0});
  // A solid ball of mass 1 and radius 0.5 has the moment 2/5 m r^2 = 0.1.
  engine::Rigidbody& a = Ball({0, 0, 0}, "a");
  engine::Rigidbody& b = Ball({5, 0, 0}, "b");
  a.SetAngularDrag(0);
  b.SetAngularDrag(0);
  a.AddTorque({0, 1, 0}, ForceMode::Impulse);
  b.AddTorque({0, 1, 0}, ForceMode::VelocityChange);
  Simulate(1);
  EXPECT_NEAR(a.AngularVelocity().y, 10.0f, 1e-3f);
  EXPECT_NEAR(b.AngularVelocity().y, 1.0f, 1e-4f);
}

TEST_F(PhysicsTest, ForcesAreIgnoredByKinematicBodiesAndSurviveSubsteps) {
  World().SetGravity({0, 0, 0});
  World().SetSubsteps(4);
  engine::Rigidbody& k = Ball({0, 0, 0}, "kinematic");
  k.SetKinematic(true);
  engine::Rigidbody& d = Ball({5, 0, 0}, "dynamic");
  k.AddForce({0, 0, 100}, ForceMode::VelocityChange);
  d.AddForce({0, 0, 1}, ForceMode::Force);
  Simulate(1);
  EXPECT_EQ(k.GetTransform().Position(), Vec3(0, 0, 0));
  // The whole step's force arrives even when Bullet takes four sub-steps.
  EXPECT_NEAR(d.Velocity().z, 0.02f, 1e-5f);
}

TEST_F(PhysicsTest, KinematicMovePushesADynamicBody) {
  Ground();
  engine::GameObject& pusher = Create("pusher");
  pusher.GetTransform().SetPosition({-2, 0.5f, 0});
  pusher.AddComponent<engine::BoxCollider>();
  engine::Rigidbody& k = pusher.AddComponent<engine::Rigidbody>();
  k.SetKinematic(true);
  engine::Rigidbody& box = Ball({0, 0.5f, 0}, "pushed");
  Simulate(10);
  ASSERT_NEAR(box.GetTransform().Position().x, 0.0f, 1e-3f);
  // 2 m/s to the right; the moved body follows the move target and reports its transform.
  for (int i = 0; i < 100; ++i) {
    k.MovePosition(k.Position() + Vec3{0.04f, 0, 0});
    World().Simulate(0.02f);
  }
  EXPECT_NEAR(pusher.GetTransform().Position().x, 2.0f, 1e-4f);
  EXPECT_GT(box.GetTransform().Position().x, 0.9f);
  EXPECT_GT(box.GetTransform().Position().x, pusher.GetTransform().Position().x + 0.5f);
}

TEST_F(PhysicsTest, KinematicTransformWriteTeleportsWithoutPushingThrough) {
  engine::Rigidbody& k = Ball({0, 0, 0}, "kinematic");
  k.SetKinematic(true);
  Simulate(1);
  k.GetTransform().SetPosition({0, 5, 0});
  Simulate(1);
  EXPECT_EQ(k.GetTransform().Position(), Vec3(0, 5, 0));
  EXPECT_NEAR(k.Velocity().Magnitude(), 0.0f, 1e-6f);
}

TEST_F(PhysicsTest, TeleportingADynamicBodyKeepsItsVelocity) {
  World().SetGravity({0, 0, 0});
  engine::Rigidbody& rb = Ball({0, 0, 0});
  rb.SetVelocity({1, 0, 0});
  Simulate(1);
  rb.GetTransform().SetPosition({10, 0, 0});
  Simulate(1);
  EXPECT_NEAR(rb.GetTransform().Position().x, 10.02f, 1e-4f);
  rb.SetPosition(rb.Position() + Vec3{0, 1, 0});
  Simulate(1);
  EXPECT_NEAR(rb.GetTransform().Position().x, 10.04f, 1e-4f);
  EXPECT_NEAR(rb.GetTransform().Position().y, 1.0f, 1e-5f);
}

TEST_F(PhysicsTest, GravityDragAndFreezeSettings) {
  engine::Rigidbody& floating = Ball({0, 0, 0}, "no gravity");
  floating.SetUseGravity(false);
  engine::Rigidbody& dragged = Ball({5, 0, 0}, "drag");
  dragged.SetUseGravity(false);
  dragged.SetDrag(10.0f);
  dragged.SetVelocity({1, 0, 0});
  engine::Rigidbody& frozen = Ball({10, 0, 0}, "frozen");
  frozen.SetConstraints(engine::kFreezePositionY | engine::kFreezeRotation);
  frozen.SetVelocity({0, 0, 1});
  frozen.AddTorque({1, 1, 1}, ForceMode::VelocityChange);
  Simulate(10);
  EXPECT_EQ(floating.GetTransform().Position(), Vec3(0, 0, 0));
  // Each step keeps 1 - 10 x 0.02 = 0.8 of the velocity.
  EXPECT_NEAR(dragged.Velocity().x, std::pow(0.8f, 10.0f), 1e-4f);
  EXPECT_NEAR(frozen.GetTransform().Position().y, 0.0f, 1e-6f);
  EXPECT_NEAR(frozen.GetTransform().Position().z, 0.2f, 1e-4f);
  EXPECT_NEAR(frozen.AngularVelocity().Magnitude(), 0.0f, 1e-6f);
}

TEST_F(PhysicsTest, ASpinningBoxPrecessesUnlessItsGyroscopicForcesAreOff) {
  World().SetGravity({0, 0, 0});
  // Three different moments of inertia and a spin off the box's axes: the gyroscopic torque
  // turns the angular velocity; without it the velocity stays what it was.
  const Vec3 spin{1, 5, 0.5f};
  for (bool gyroscopic : {true, false}) {
    SCOPED_TRACE(gyroscopic ? "gyroscopic" : "no gyroscopic forces");
    engine::GameObject& o = Create("box");
    o.GetTransform().SetPosition({gyroscopic ? 0.0f : 10.0f, 0, 0});
    o.AddComponent<engine::BoxCollider>().SetSize({1, 2, 4});
    engine::Rigidbody& rb = o.AddComponent<engine::Rigidbody>();
    rb.SetAngularDrag(0);
    rb.SetGyroscopicForces(gyroscopic);
    EXPECT_EQ(rb.GyroscopicForces(), gyroscopic);
    rb.SetAngularVelocity(spin);
    Simulate(50);
    float turned = engine::Distance(rb.AngularVelocity(), spin);
    if (gyroscopic) {
      EXPECT_GT(turned, 0.5f);
    } else {
      EXPECT_LT(turned, 1e-4f);
    }
  }
}

TEST_F(PhysicsTest, SwitchingBetweenKinematicAndDynamic) {
  Ground();
  engine::Rigidbody& rb = Ball({0, 3, 0});
  rb.SetKinematic(true);
  Simulate(20);
  EXPECT_EQ(rb.GetTransform().Position(), Vec3(0, 3, 0));
  rb.SetKinematic(false);
  Simulate(100);
  // Falls, then rests on the ground (it must not have lost the ground pair while kinematic).
  EXPECT_NEAR(rb.GetTransform().Position().y, 0.5f, 0.02f);
  rb.SetKinematic(true);
  Simulate(5);
  rb.SetKinematic(false);
  Simulate(50);
  EXPECT_NEAR(rb.GetTransform().Position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, SleepWakeUp) {
  Ground();
  engine::Rigidbody& rb = Ball({0, 0.5f, 0});
  rb.Sleep();
  EXPECT_TRUE(rb.IsSleeping());
  Simulate(10);
  EXPECT_TRUE(rb.IsSleeping());
  rb.WakeUp();
  EXPECT_FALSE(rb.IsSleeping());
  // Pushing a sleeping body wakes it.
  rb.Sleep();
  rb.AddForce({0, 5, 0}, ForceMode::VelocityChange);
  Simulate(1);
  EXPECT_GT(rb.GetTransform().Position().y, 0.55f);
}

TEST_F(PhysicsTest, DynamicBodyWritesChildBodiesAfterItsParent) {
  // A body nested below another body (as ragdoll bones are) keeps its own simulated pose.
  World().SetGravity({0, 0, 0});
  engine::Rigidbody& parent = Ball({0, 0, 0}, "parent");
  engine::GameObject& child = Create("child", &parent.GetTransform());
  child.GetTransform().SetLocalPosition({3, 0, 0});
  child.AddComponent<engine::SphereCollider>();
  engine::Rigidbody& c = child.AddComponent<engine::Rigidbody>();
  parent.SetVelocity({1, 0, 0});
  c.SetVelocity({0, 1, 0});
  Simulate(50);
  EXPECT_NEAR(parent.GetTransform().Position().x, 1.0f, 1e-3f);
  EXPECT_NEAR(child.GetTransform().Position().x, 3.0f, 1e-3f);
  EXPECT_NEAR(child.GetTransform().Position().y, 1.0f, 1e-3f);
}

TEST_F(PhysicsTest, DeactivatingAndDestroyingRemoveBodies) {
  Ground();
  engine::Rigidbody& rb = Ball({0, 5, 0});
  Simulate(1);
  EXPECT_EQ(World().BodyCount(), 2);
  rb.Owner().SetActive(false);
  EXPECT_EQ(World().BodyCount(), 1);
  Simulate(50);
  float y = rb.GetTransform().Position().y;
  EXPECT_GT(y, 4.9f);  // did not fall while inactive
  rb.Owner().SetActive(true);
  Simulate(10);
  EXPECT_EQ(World().BodyCount(), 2);
  EXPECT_LT(rb.GetTransform().Position().y, y - 0.1f);
  Scene().Destroy(rb.Owner());
  Step();
  EXPECT_EQ(World().BodyCount(), 1);
  EXPECT_EQ(World().ColliderCount(), 1);
}

TEST_F(PhysicsTest, ComponentsOutliveTheirWorldSafely) {
  auto other = std::make_unique<engine::PhysicsWorld>();
  ASSERT_EQ(engine::PhysicsWorld::Current(), other.get());
  engine::Rigidbody& rb = Ball({0, 5, 0});
  rb.Owner().AddComponent<engine::CharacterJoint>();
  other->Simulate(0.02f);
  EXPECT_EQ(other->BodyCount(), 1);
  other.reset();
  EXPECT_EQ(engine::PhysicsWorld::Current(), &World());
  EXPECT_EQ(rb.Slot(), nullptr);
  rb.AddForce({0, 1, 0});  // ignored without a world
  rb.Owner().SetActive(false);
  Scene().Destroy(rb.Owner());
  Step();
}

TEST_F(PhysicsTest, RigidbodyAddedLaterAdoptsTheColliderAndRemovingItLeavesScenery) {
  engine::GameObject& o = Create("crate");
  o.GetTransform().SetPosition({0, 5, 0});
  o.AddComponent<engine::BoxCollider>();
  Simulate(5);
  EXPECT_EQ(o.GetTransform().Position().y, 5.0f);  // static scenery
  engine::Rigidbody& rb = o.AddComponent<engine::Rigidbody>();
  Simulate(5);
  EXPECT_LT(o.GetTransform().Position().y, 5.0f);
  EXPECT_EQ(World().BodyCount(), 1);
  Scene().Destroy(rb);
  Step();
  float y = o.GetTransform().Position().y;
  Simulate(5);
  EXPECT_EQ(o.GetTransform().Position().y, y);
  EXPECT_EQ(World().BodyCount(), 1);
}

TEST_F(PhysicsTest, CompoundOfChildCollidersFallsAsOneAndRests) {
  Ground();
  engine::GameObject& root = Create("dumbbell");
  root.GetTransform().SetPosition({0, 3, 0});
  for (float x : {-1.0f, 1.0f}) {
    engine::GameObject& end = Create("end", &root.GetTransform());
    end.GetTransform().SetLocalPosition({x, 0, 0});
    end.AddComponent<engine::SphereCollider>();
  }
  engine::Rigidbody& rb = root.AddComponent<engine::Rigidbody>();
  Simulate(150);
  EXPECT_EQ(World().BodyCount(), 2);
  EXPECT_NEAR(root.GetTransform().Position().y, 0.5f, 0.02f);
  EXPECT_NEAR(rb.WorldCenterOfMass().x, root.GetTransform().Position().x, 1e-3f);
  // Level: both ends rest on the ground.
  EXPECT_NEAR(root.GetTransform().Right().y, 0.0f, 1e-2f);
}

TEST_F(PhysicsTest, ScaledCollidersScaleTheirShapes) {
  Ground();
  engine::GameObject& o = Create("big");
  o.GetTransform().SetPosition({0, 3, 0});
  o.GetTransform().SetLocalScale({1, 4, 1});
  engine::CapsuleCollider& cap = o.AddComponent<engine::CapsuleCollider>();
  (void)cap;
  engine::Rigidbody& rb = o.AddComponent<engine::Rigidbody>();
  rb.SetConstraints(engine::kFreezeRotation);
  Simulate(150);
  // Height 2 x 4 = 8: the centre rests 4 above the ground.
  EXPECT_NEAR(o.GetTransform().Position().y, 4.0f, 0.02f);
}

}  // namespace
