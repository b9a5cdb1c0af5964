/*
 * Checks the arithmetic of transforms in a tree: how world poses follow from local ones, what
 * changing the parent preserves, how angles and paths are read, and when the version number moves.
 * The early tests use poses whose results can be worked out by hand and compare them within a
 * tolerance. The last one makes random changes and reads, works out for itself which nodes each
 * change must reach, and compares that with the versions after every step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/scene.h"
#include "support/scene_test.h"

using engine::Quat;
using engine::Vec3;

namespace {

class TransformTest : public testsupport::SceneTest {};

// Compares each axis separately; checks on angles in degrees pass a wider tolerance than the
// default.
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
  // The parent's 90 degree yaw turns the child's local +z into world +x and its scale doubles the
  // offset: 10 + 2 * 1 = 12.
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
  // Position is set first and must still hold after the rotation is set: turning the child must
  // not move it.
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
  // With false the local values are kept and the world pose follows the new parent. Since a sits
  // unrotated at the origin, local and world positions must agree.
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
  // The same quarter turn that takes forward to right takes right to back.
  ExpectNear(t.Right(), Vec3::Back());
  ExpectNear(t.Up(), Vec3::Up());
  t.SetLocalEulerAngles({-30, 0, 0});
  // A negative angle reads back as its positive equivalent: -30 + 360 = 330.
  ExpectNear(t.LocalEulerAngles(), {330, 0, 0}, 1e-3f);
  ExpectNear(t.TransformDirection(Vec3::Forward()), t.Forward());
}

TEST_F(TransformTest, FindByPath) {
  engine::Transform& root = Create("root").GetTransform();
  engine::Transform& arm = Create("arm", &root).GetTransform();
  engine::Transform& hand = Create("hand", &arm).GetTransform();
  EXPECT_EQ(root.Find("arm/hand"), &hand);
  // A bare name is looked up among the direct children only, so the grandchild needs its path.
  EXPECT_EQ(root.Find("hand"), nullptr);
  EXPECT_EQ(hand.Root(), &root);
}

// Systems resync a body when Version() moves, and skip it while it holds: it must grow after any
// change at or above a node and hold otherwise, however reads of world poses (which refresh
// cached values) are interleaved with the changes. A seeded walk over a small forest of nodes.
TEST_F(TransformTest, VersionGrowsExactlyWhenTheNodeOrAnAncestorChanges) {
  constexpr int kNodes = 12;
  std::vector<engine::Transform*> nodes;
  for (int i = 0; i < kNodes; ++i) {
    engine::Transform* parent = i >= 3 ? nodes[static_cast<size_t>((i * 7) % i)] : nullptr;
    nodes.push_back(&Create("n", parent).GetTransform());
  }
  std::vector<uint64_t> seen(kNodes);
  for (int i = 0; i < kNodes; ++i) seen[static_cast<size_t>(i)] = nodes[static_cast<size_t>(i)]->Version();

  // A fixed seed makes every run take the same walk, so a step number in a failure message can be
  // reproduced.
  uint32_t state = 12345;
  auto next = [&](int n) {
    // Unsigned overflow wraps by definition, which the generator relies on. The shift drops the
    // lowest bits, which repeat after short periods in a generator of this kind.
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(n));
  };
  int grew = 0;
  for (int step = 0; step < 600; ++step) {
    engine::Transform& a = *nodes[static_cast<size_t>(next(kNodes))];
    std::vector<bool> touched(kNodes, false);
    // Marks the node and everything below it, the set whose world pose depends on the node.
    auto markSubtree = [&](engine::Transform& root) {
      for (int i = 0; i < kNodes; ++i)
        if (nodes[static_cast<size_t>(i)] == &root || nodes[static_cast<size_t>(i)]->IsChildOf(root))
          touched[static_cast<size_t>(i)] = true;
    };
    switch (next(5)) {
      case 0:
        a.SetLocalPosition({static_cast<float>(next(9)), 0, 1});
        // Marked even if the random value equals the old one: calling the setter counts as a
        // change, and the version must grow.
        markSubtree(a);
        break;
      case 1:
        a.SetLocalRotation(Quat::Euler(0, static_cast<float>(next(360)), 0));
        markSubtree(a);
        break;
      case 2: {
        engine::Transform* to = next(4) == 0 ? nullptr : nodes[static_cast<size_t>(next(kNodes))];
        // Worked out before the call, because it compares with the old parent. Keeping the same
        // parent, choosing the node itself or choosing one of its descendants must leave every
        // version as it was.
        bool valid = to != a.Parent() && to != &a && !(to && to->IsChildOf(a));
        a.SetParent(to, next(2) == 0);
        if (valid) markSubtree(a);
        break;
      }
      default:  // reads only: world values refreshed along a chain, nothing changed
        (void)nodes[static_cast<size_t>(next(kNodes))]->Position();
        (void)a.Rotation();
        break;
    }
    for (int i = 0; i < kNodes; ++i) {
      uint64_t v = nodes[static_cast<size_t>(i)]->Version();
      if (touched[static_cast<size_t>(i)]) {
        ASSERT_GT(v, seen[static_cast<size_t>(i)]) << "step " << step << " node " << i;
        ++grew;
      } else {
        ASSERT_EQ(v, seen[static_cast<size_t>(i)]) << "step " << step << " node " << i;
      }
      // The next step is measured from here, so growth has to come from that step alone.
      seen[static_cast<size_t>(i)] = v;
      // Refreshes the cached pose of some nodes and leaves others stale, so the next change meets
      // a mixture of both.
      if (next(3) == 0) (void)nodes[static_cast<size_t>(i)]->Position();
    }
  }
  // Guards against a walk that passes because it hardly changed anything.
  EXPECT_GT(grew, 600);
}
