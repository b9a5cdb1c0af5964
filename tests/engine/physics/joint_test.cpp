// Joints: a rope of character joints hanging for a long run, hinge limits, fixed joints, and
// joints waiting for their bodies.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/hinge_joint.h"
#include "physics_fixture.h"

namespace {

using engine::Vec3;
using physicstest::PhysicsTest;

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Capsule segments 1 m long hanging from a kinematic anchor, each joined at its top to the one
// above, as a rope is built.
struct Rope {
  std::vector<engine::Rigidbody*> links;
  std::vector<engine::CharacterJoint*> joints;
};

Rope BuildRope(engine::Scene& scene, int count) {
  Rope rope;
  for (int i = 0; i < count; ++i) {
    engine::GameObject& o = scene.CreateObject("link");
    o.GetTransform().SetPosition({0, 10.0f - static_cast<float>(i), 0});
    o.GetTransform().SetLocalScale({0.2f, 0.5f, 0.2f});
    o.AddComponent<engine::CapsuleCollider>();
    engine::Rigidbody& rb = o.AddComponent<engine::Rigidbody>();
    rb.SetKinematic(i == 0);
    rb.SetDrag(0.1f);
    engine::CharacterJoint& j = o.AddComponent<engine::CharacterJoint>();
    j.SetAnchor({0, 1, 0});  // the top of the capsule (height 2 in local units)
    j.SetSwingLimits(60, 60);
    if (i > 0) j.SetConnectedBody(rope.links.back());
    rope.links.push_back(&rb);
    if (i > 0) rope.joints.push_back(&j);
  }
  return rope;
}

TEST_F(PhysicsTest, RopeOfCharacterJointsHangsTogetherForSixThousandSteps) {
  World().SetSubsteps(2);
  Rope rope = BuildRope(Scene(), 10);
  Simulate(1);
  for (auto* j : rope.joints) ASSERT_TRUE(j->IsBuilt());
  float worst = 0;
  for (int step = 0; step < 6000; ++step) {
    // A sideways push every 15 s keeps it swinging.
    if (step % 750 == 0) rope.links.back()->AddForce(Vec3{1, 0, 0} * 60.0f);
    World().Simulate(0.02f);
    for (auto* j : rope.joints) {
      Vec3 a = j->WorldAnchor(), b = j->WorldConnectedAnchor();
      ASSERT_TRUE(Finite(a) && Finite(b)) << "step " << step;
      worst = std::fmax(worst, engine::Distance(a, b));
    }
  }
  EXPECT_LE(worst, 0.01f);
  // It hangs below the anchor, the whole length of the rope down.
  EXPECT_NEAR(rope.links[0]->GetTransform().Position().y, 10.0f, 1e-5f);
  float bottom = rope.links.back()->GetTransform().Position().y;
  EXPECT_LT(bottom, 2.0f);
  EXPECT_GT(bottom, 0.5f);
}

TEST_F(PhysicsTest, AJointTakesItsOwnSolverPassesAndAnchorErrorCorrection) {
  // Three ropes side by side hanging under their own weight (one sub-step): the world's passes;
  // two passes of their own, which leave the joints stretched; the same with every gap closed
  // in each step, which stretches less.
  struct Case {
    int iterations;
    float errorCorrection;
  };
  const Case cases[] = {{0, 0.0f}, {2, 0.0f}, {2, 1.0f}};
  std::vector<Rope> ropes;
  for (size_t r = 0; r < std::size(cases); ++r) {
    Rope rope = BuildRope(Scene(), 10);
    for (auto* link : rope.links) link->GetTransform().SetPosition(link->GetTransform().Position() + Vec3{3.0f * r, 0, 0});
    for (auto* j : rope.joints) {
      j->SetSolverIterations(cases[r].iterations);
      j->SetAnchorErrorCorrection(cases[r].errorCorrection);
    }
    ropes.push_back(rope);
  }
  Simulate(150);
  float stretch[std::size(cases)];
  for (size_t r = 0; r < std::size(cases); ++r) {
    stretch[r] = 0;
    for (auto* j : ropes[r].joints) stretch[r] += engine::Distance(j->WorldAnchor(), j->WorldConnectedAnchor());
  }
  EXPECT_EQ(World().SolverIterations(), 10) << "the world's own count is left alone";
  EXPECT_GT(stretch[1], 1.5f * stretch[0]) << "two passes instead of ten";
  EXPECT_LT(stretch[2], 0.9f * stretch[1]) << "the gaps closed in full each step";
  EXPECT_EQ(ropes[1].joints[0]->SolverIterations(), 2);
  EXPECT_FLOAT_EQ(ropes[2].joints[0]->AnchorErrorCorrection(), 1.0f);
}

TEST_F(PhysicsTest, RopeBuiltFromATemplateKeepsItsJointsAcrossDeactivation) {
  World().SetSubsteps(4);
  Rope rope = BuildRope(Scene(), 4);
  Simulate(50);
  engine::GameObject& middle = rope.links[2]->Owner();
  middle.SetActive(false);
  // The joints on and to the inactive link wait; the others stay.
  EXPECT_FALSE(rope.joints[1]->IsBuilt());
  Simulate(1);
  EXPECT_FALSE(rope.joints[2]->IsBuilt());
  EXPECT_TRUE(rope.joints[0]->IsBuilt());
  middle.SetActive(true);
  Simulate(200);
  for (auto* j : rope.joints) {
    EXPECT_TRUE(j->IsBuilt());
    EXPECT_LE(engine::Distance(j->WorldAnchor(), j->WorldConnectedAnchor()), 0.02f);
  }
}

TEST_F(PhysicsTest, JointToADestroyedBodyWaitsInsteadOfPinningToTheWorld) {
  Rope rope = BuildRope(Scene(), 2);
  Simulate(1);
  ASSERT_EQ(World().JointCount(), 2);  // the anchor's own joint holds it to the world
  Scene().Destroy(rope.links[0]->Owner());
  Step();
  EXPECT_EQ(World().JointCount(), 0);
  float y = rope.links[1]->GetTransform().Position().y;
  Simulate(20);
  EXPECT_LT(rope.links[1]->GetTransform().Position().y, y - 0.5f);  // falls free
}

TEST_F(PhysicsTest, HingeTurnsAboutItsAxisWithinItsLimits) {
  World().SetGravity({0, 0, 0});
  // A door hinged at its left edge to the world, pushed round.
  engine::GameObject& door = Create("door");
  door.AddComponent<engine::BoxCollider>().SetSize({2, 2, 0.1f});
  engine::Rigidbody& rb = door.AddComponent<engine::Rigidbody>();
  rb.SetAngularDrag(0);
  engine::HingeJoint& hinge = door.AddComponent<engine::HingeJoint>();
  hinge.SetAnchor({-1, 0, 0});
  hinge.SetAxis({0, 1, 0});
  hinge.SetLimits(true, -45, 45);
  Simulate(1);
  rb.AddForceAtPosition({0, 0, 2}, {1, 0, 0}, engine::ForceMode::Impulse);
  float widest = 0;
  for (int i = 0; i < 100; ++i) {
    World().Simulate(0.02f);
    widest = std::fmax(widest, std::fabs(hinge.Angle()));
    // Soft for a moment when the limit stops it, but the door stays on its hinge.
    ASSERT_NEAR(engine::Distance(hinge.WorldAnchor(), hinge.WorldConnectedAnchor()), 0.0f, 0.03f);
  }
  // About 3 rad/s would pass 45 degrees within 0.3 s: the limit stops it, within one step's
  // travel (3.4 degrees).
  EXPECT_LE(widest, 45.0f + 3.5f);
  EXPECT_GE(widest, 40.0f);
  EXPECT_NEAR(door.GetTransform().Up().y, 1.0f, 1e-3f);  // turned about y only
}

TEST_F(PhysicsTest, FixedJointCarriesTheOtherBody) {
  Ground();
  engine::Rigidbody& a = Ball({0, 3, 0}, "a");
  engine::Rigidbody& b = Ball({1.5f, 3, 0}, "b");
  engine::FixedJoint& j = b.Owner().AddComponent<engine::FixedJoint>();
  j.SetConnectedBody(&a);
  Simulate(150);
  EXPECT_NEAR(engine::Distance(a.GetTransform().Position(), b.GetTransform().Position()), 1.5f, 0.02f);
  EXPECT_NEAR(a.GetTransform().Position().y, 0.5f, 0.03f);
  EXPECT_NEAR(b.GetTransform().Position().y, 0.5f, 0.03f);
}

}  // namespace
