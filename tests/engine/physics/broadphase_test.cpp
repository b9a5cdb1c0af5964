// The broadphase trees: bodies added one after another along a row (a stage's pieces, racers on a
// lane) and bodies without a collider, which stay out of the trees until they get one.

#include <gtest/gtest.h>

#include <vector>

#include "physics_fixture.h"

namespace {

using physicstest::PhysicsTest;

// A row this long, added in order, would hang as a chain; the trees are rebuilt balanced.
constexpr int kRow = 120;

TEST_F(PhysicsTest, ALongRowOfSceneryAndBodiesKeepsEveryContactAndRayHit) {
  std::vector<engine::GameObject*> blocks;
  std::vector<engine::Rigidbody*> balls;
  for (int i = 0; i < kRow; ++i) {
    float x = static_cast<float>(i) * 2.0f;
    engine::GameObject& block = Create("block");
    block.GetTransform().SetPosition({x, 0.5f, 0});
    block.AddComponent<engine::BoxCollider>();
    blocks.push_back(&block);
    balls.push_back(&Ball({x, 2.5f, 0}));
  }
  Simulate(100);
  for (int i = 0; i < kRow; ++i) {
    ASSERT_NEAR(balls[static_cast<size_t>(i)]->Position().y, 1.5f, 0.05f) << "ball " << i << " fell through its block";
    engine::RaycastHit hit;
    ASSERT_TRUE(World().Raycast({static_cast<float>(i) * 2.0f, 0.9f, 5}, {0, 0, -1}, hit, 10.0f));
    EXPECT_EQ(hit.gameObject, blocks[static_cast<size_t>(i)]) << "ray at block " << i;
  }
  // Every other block moves away after the rebuild: rays and balls find the new places.
  for (int i = 0; i < kRow; i += 2) blocks[static_cast<size_t>(i)]->GetTransform().SetPosition({static_cast<float>(i) * 2.0f, 0.5f, 20});
  for (int i = 0; i < kRow; i += 2) balls[static_cast<size_t>(i)]->SetPosition({static_cast<float>(i) * 2.0f, 2.5f, 20});
  Simulate(100);
  for (int i = 0; i < kRow; ++i) {
    float z = i % 2 ? 0.0f : 20.0f;
    EXPECT_NEAR(balls[static_cast<size_t>(i)]->Position().y, 1.5f, 0.05f) << "ball " << i;
    engine::RaycastHit hit;
    ASSERT_TRUE(World().Raycast({static_cast<float>(i) * 2.0f, 3, z}, {0, -1, 0}, hit, 10.0f));
    EXPECT_EQ(hit.gameObject, &balls[static_cast<size_t>(i)]->Owner()) << "ray onto ball " << i;
  }
}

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
