// Scenery moved by its transform after the world built it: the world refreshes its bounds when it
// moves it, so ray casts and bodies find it where it now stands (the world does not recompute the
// bounds of resting scenery every step).

#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace {

using engine::Vec3;
using physicstest::PhysicsTest;

TEST_F(PhysicsTest, SceneryMovedAfterItWasBuiltIsFoundWhereItNowStands) {
  engine::GameObject& shelf = Create("shelf");
  shelf.GetTransform().SetPosition({0, 1, 0});
  shelf.AddComponent<engine::BoxCollider>().SetSize({2, 0.2f, 2});
  Simulate(150);  // long past the time anything at rest falls asleep
  shelf.GetTransform().SetPosition({10, 1, 0});
  Simulate(1);

  EXPECT_FALSE(World().Raycast({0, 5, 0}, {0, -1, 0}, 10.0f)) << "the shelf is still found where it stood";
  engine::RaycastHit hit;
  ASSERT_TRUE(World().Raycast({10, 5, 0}, {0, -1, 0}, hit, 10.0f));
  EXPECT_EQ(hit.gameObject, &shelf);
  engine::Rigidbody& ball = Ball({10, 3, 0});
  Simulate(100);
  EXPECT_NEAR(ball.GetTransform().Position().y, 1.6f, 0.05f) << "the ball fell through the moved shelf";
}

}  // namespace
