#include <gtest/gtest.h>

#include "engine/scene/scene.h"
#include "support/scene_test.h"

using engine::Quat;
using engine::Vec3;

namespace {

class TransformTest : public testsupport::SceneTest {};

void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

TEST_F(TransformTest, ChildWorldPoseComposesParentRotationAndScale) {
  engine::Transform& parent = Create("p").GetTransform();
  engine::Transform& child = Create("c", &parent).GetTransform();
  parent.SetLocalPosition({10, 0, 0});
  parent.SetLocalRotation(Quat::Euler(0, 90, 0));
  parent.SetLocalScale({2, 2, 2});
  child.SetLocalPosition({0, 0, 1});
  ExpectNear(child.Position(), {12, 0, 0});
  ExpectNear(child.Forward(), Vec3::Right());
  ExpectNear(child.LossyScale(), {2, 2, 2});
  ExpectNear(parent.InverseTransformPoint(child.Position()), {0, 0, 1});
  // Moving the parent moves the child (the cached world pose is refreshed).
  parent.SetLocalPosition({0, 5, 0});
  ExpectNear(child.Position(), {2, 5, 0});
}

TEST_F(TransformTest, SettingWorldValuesUnderARotatedParent) {
  engine::Transform& parent = Create("p").GetTransform();
  engine::Transform& child = Create("c", &parent).GetTransform();
  parent.SetPositionAndRotation({1, 2, 3}, Quat::Euler(0, -90, 30));
  child.SetPosition({4, 5, 6});
  child.SetRotation(Quat::Euler(10, 20, 30));
  ExpectNear(child.Position(), {4, 5, 6});
  ExpectNear(child.EulerAngles(), {10, 20, 30}, 1e-3f);
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseOrTheLocalOne) {
  engine::Transform& a = Create("a").GetTransform();
  engine::Transform& b = Create("b").GetTransform();
  engine::Transform& t = Create("t").GetTransform();
  b.SetPositionAndRotation({5, 0, 0}, Quat::Euler(0, 45, 0));
  t.SetPosition({1, 1, 1});
  t.SetParent(&b, true);
  ExpectNear(t.Position(), {1, 1, 1});
  t.SetParent(&a, false);
  ExpectNear(t.LocalPosition(), t.Position());
  EXPECT_EQ(a.ChildCount(), 1);
  EXPECT_EQ(b.ChildCount(), 0);
  // A cycle is refused.
  a.SetParent(&t);
  EXPECT_EQ(a.Parent(), nullptr);
}

TEST_F(TransformTest, EulerAccessorsAndDirections) {
  engine::Transform& t = Create().GetTransform();
  t.SetEulerAngles({0, 90, 0});
  ExpectNear(t.Forward(), Vec3::Right());
  ExpectNear(t.Right(), Vec3::Back());
  ExpectNear(t.Up(), Vec3::Up());
  t.SetLocalEulerAngles({-30, 0, 0});
  ExpectNear(t.LocalEulerAngles(), {330, 0, 0}, 1e-3f);
  ExpectNear(t.TransformDirection(Vec3::Forward()), t.Forward());
}

TEST_F(TransformTest, FindByPath) {
  engine::Transform& root = Create("root").GetTransform();
  engine::Transform& arm = Create("arm", &root).GetTransform();
  engine::Transform& hand = Create("hand", &arm).GetTransform();
  EXPECT_EQ(root.Find("arm/hand"), &hand);
  EXPECT_EQ(root.Find("hand"), nullptr);
  EXPECT_EQ(hand.Root(), &root);
}
