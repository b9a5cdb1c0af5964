// The broadphase trees: bodies without a collider stay out of the trees until they get one.

#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace {

using physicstest::PhysicsTest;

TEST_F(PhysicsTest, ABodyWithoutAColliderMeetsTheWorldOnceItGetsOne) {
  Ground();
  engine::GameObject& crate = Create("crate");
  crate.GetTransform().SetPosition({0, 3, 0});
  engine::Rigidbody& body = crate.AddComponent<engine::Rigidbody>();
  body.SetKinematic(true);
  Simulate(5);
  EXPECT_FALSE(World().Raycast({0, 10, 0}, {0, -1, 0}, 6.5f)) << "a bare body has nothing to hit";

  auto& box = crate.AddComponent<engine::BoxCollider>();
  Simulate(1);
  engine::RaycastHit hit;
  ASSERT_TRUE(World().Raycast({0, 10, 0}, {0, -1, 0}, hit, 20.0f));
  EXPECT_EQ(hit.gameObject, &crate);
  engine::Rigidbody& ball = Ball({0, 5, 0});
  Simulate(100);
  EXPECT_NEAR(ball.Position().y, 4.0f, 0.05f) << "the ball fell through the crate";

  // Bare again: the ball (asleep on the crate by now) falls past it to the ground.
  box.SetEnabled(false);
  ball.WakeUp();
  Simulate(100);
  EXPECT_NEAR(ball.Position().y, 0.5f, 0.05f) << "the ball still rests on the bare body";
  EXPECT_FALSE(World().Raycast({0, 3.5f, 0}, {0, -1, 0}, 2.0f));
}

}  // namespace
