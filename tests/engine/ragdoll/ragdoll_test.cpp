// The ragdoll kit on the physics world: the humanoid bodies, falling after a hit, settling on the
// ground, and returning to the animated pose.

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/ragdoll/humanoid_ragdoll.h"
#include "support/scene_test.h"

namespace {

using engine::Rigidbody;
using engine::Vec3;

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class RagdollTest : public testsupport::SceneTest {
 protected:
  void SetUp() override {
    engine::PhysicsSettings settings;
    settings.substeps = 4;  // jointed chains want substeps (see the physics notes)
    world = &Engine().AddSystem(std::make_unique<engine::PhysicsWorld>(settings));
    engine::GameObject& ground = Create("ground");
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<engine::BoxCollider>().SetSize({40, 1, 40});
    model = &Create("model");
    model->GetTransform().SetPosition({0, 0, 0});
    ragdoll = &engine::BuildHumanoidRagdoll(*model);
    Step(2);
  }
  std::vector<Rigidbody*> Bodies() const {
    std::vector<Rigidbody*> out;
    for (int i = 0; i < ragdoll->BodyCount(); ++i) out.push_back(ragdoll->Body(i));
    return out;
  }
  struct LocalPose {
    Vec3 position;
    engine::Quat rotation;
  };
  std::vector<LocalPose> Pose() const {
    std::vector<LocalPose> out;
    for (Rigidbody* b : Bodies()) out.push_back({b->GetTransform().LocalPosition(), b->GetTransform().LocalRotation()});
    return out;
  }

  engine::PhysicsWorld* world = nullptr;
  engine::GameObject* model = nullptr;
  engine::Ragdoll* ragdoll = nullptr;
};

TEST_F(RagdollTest, HumanoidIsElevenJointedBodiesThatStartAnimated) {
  ASSERT_EQ(ragdoll->BodyCount(), 11);
  EXPECT_EQ(ragdoll->Pelvis()->Owner().Name(), "Pelvis");
  EXPECT_EQ(ragdoll->Body(0), ragdoll->Pelvis());
  EXPECT_FALSE(ragdoll->IsRagdollActive());
  int joints = 0;
  for (Rigidbody* b : Bodies()) {
    EXPECT_TRUE(b->IsKinematic()) << b->Owner().Name();
    EXPECT_FALSE(b->Owner().GetComponent<engine::Collider>()->Enabled()) << b->Owner().Name();
    joints += b->Owner().GetComponent<engine::CharacterJoint>() != nullptr;
  }
  EXPECT_EQ(joints, 10);
  // The model's transform carries the animated bones along.
  std::vector<LocalPose> before = Pose();
  model->GetTransform().SetPosition({3, 0, 1});
  StepSeconds(0.5f);
  EXPECT_NEAR(ragdoll->Pelvis()->GetTransform().Position().x, 3.0f, 1e-5f);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(Pose()[i].position, before[i].position);
}

TEST_F(RagdollTest, AHitRagdollSettlesOnTheGroundWithin3SecondsWithoutNaN) {
  // The racers' switcher passes 0.55 of a hit's force as the pelvis' velocity change, and the
  // obstacles hit with 15 units; the full 15 is the harder case. Hits from several sides.
  std::vector<Vec3> pushes;
  for (Vec3 direction : {Vec3{0, 0.2f, 1}, Vec3{1, 0.6f, 0}, Vec3{-0.5f, 0, -1}})
    for (float strength : {15.0f * 0.55f, 15.0f}) pushes.push_back(direction.Normalized() * strength);
  for (Vec3 push : pushes) {
    SCOPED_TRACE(push.Magnitude());
    ragdoll->DisableRagdoll();
    model->GetTransform().SetPosition({0, 0, 0});
    Step(2);
    ragdoll->EnableRagdoll(push);
    EXPECT_TRUE(ragdoll->IsRagdollActive());
    float farthest = 0.0f;
    std::vector<Vec3> settled;
    for (int frame = 1; frame <= 180; ++frame) {
      Step(1);
      Vec3 pelvis = ragdoll->Pelvis()->Position();
      for (Rigidbody* b : Bodies()) {
        ASSERT_TRUE(Finite(b->Position()) && Finite(b->Velocity())) << b->Owner().Name() << " at frame " << frame;
        farthest = std::fmax(farthest, (b->Position() - pelvis).Magnitude());
      }
      if (frame == 150)
        for (Rigidbody* b : Bodies()) settled.push_back(b->Position());
    }
    EXPECT_LT(farthest, 1.0f);  // held together: no body flew off its chain
    // At rest: the trunk has stopped moving, and what the limbs have left is a last settle.
    std::vector<Rigidbody*> bodies = Bodies();
    float energy = 0.0f;
    for (size_t i = 0; i < bodies.size(); ++i) {
      Rigidbody* b = bodies[i];
      energy += 0.5f * b->Mass() * b->Velocity().SqrMagnitude();
      EXPECT_LT(b->Velocity().Magnitude(), 0.5f) << b->Owner().Name();
      EXPECT_GT(b->Position().y, 0.0f) << b->Owner().Name();  // on the ground, not through it
      if (auto* j = b->Owner().GetComponent<engine::CharacterJoint>()) {
        EXPECT_LT((j->WorldAnchor() - j->WorldConnectedAnchor()).Magnitude(), 0.03f) << b->Owner().Name();
      }
    }
    EXPECT_LT(energy, 0.05f);
    for (size_t i = 0; i < 2; ++i)  // pelvis and chest, over the last half second
      EXPECT_LT((bodies[i]->Position() - settled[i]).Magnitude(), 0.03f) << bodies[i]->Owner().Name();
    EXPECT_GT((ragdoll->Pelvis()->Position() - Vec3{0, 0.52f, 0}).Magnitude(), 0.3f);  // it did fall
  }
}

TEST_F(RagdollTest, DisablingReturnsEveryBoneToTheRecordedPose) {
  std::vector<LocalPose> pose = Pose();
  ragdoll->EnableRagdoll({0, 2, 6});
  StepSeconds(1.0f);
  ASSERT_NE(Pose()[0].position, pose[0].position);
  ragdoll->DisableRagdoll();
  EXPECT_FALSE(ragdoll->IsRagdollActive());
  StepSeconds(0.5f);
  std::vector<LocalPose> after = Pose();
  for (size_t i = 0; i < pose.size(); ++i) {
    EXPECT_EQ(after[i].position, pose[i].position) << i;
    EXPECT_NEAR(std::fabs(engine::Dot(after[i].rotation, pose[i].rotation)), 1.0f, 1e-6f) << i;
  }
  for (Rigidbody* b : Bodies()) {
    EXPECT_TRUE(b->IsKinematic());
    EXPECT_FALSE(b->Owner().GetComponent<engine::Collider>()->Enabled());
  }
  // And it can fall again.
  ragdoll->EnableRagdoll({0, 0, -6});
  StepSeconds(1.0f);
  EXPECT_LT(ragdoll->Pelvis()->Position().y, 0.4f);
}

TEST_F(RagdollTest, EnablingAgainOnlyPushes) {
  model->GetTransform().SetPosition({0, 3, 0});  // room to fall freely
  Step(1);
  ragdoll->EnableRagdoll();
  StepSeconds(0.3f);
  float falling = ragdoll->Pelvis()->Velocity().y;
  ASSERT_LT(falling, -2.0f);
  ragdoll->EnableRagdoll({0, 0, 4});
  Step(1);
  // Not reset to rest: the fall goes on and the push adds to it (shared out through the joints).
  EXPECT_LT(ragdoll->Pelvis()->Velocity().y, falling);
  EXPECT_GT(ragdoll->Pelvis()->Velocity().z, 0.5f);
}

TEST_F(RagdollTest, ACopiedCharacterControlsItsOwnBodies) {
  engine::GameObject& copy = Scene().Instantiate(*model, Vec3{2, 0, 0}, engine::Quat{});
  auto* other = copy.GetComponent<engine::Ragdoll>();
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(other->BodyCount(), 11);
  for (int i = 0; i < other->BodyCount(); ++i) EXPECT_TRUE(other->Body(i)->GetTransform().IsChildOf(copy.GetTransform()));
  Step(1);
  other->EnableRagdoll({0, 0, 5});
  StepSeconds(0.5f);
  EXPECT_FALSE(ragdoll->IsRagdollActive());
  EXPECT_TRUE(ragdoll->Pelvis()->IsKinematic());
  EXPECT_FALSE(other->Pelvis()->IsKinematic());
}

TEST_F(RagdollTest, BadInputIsRefusedWithAWarning) {
  std::vector<std::string> lines;
  auto old = engine::Log::SetSink([&](engine::LogLevel, std::string_view l) { lines.emplace_back(l); });
  ragdoll->EnableRagdoll({NAN, 0, 0});
  engine::Ragdoll& empty = Create("empty").AddComponent<engine::Ragdoll>();
  empty.EnableRagdoll({0, 1, 0});
  engine::Log::SetSink(std::move(old));
  EXPECT_FALSE(empty.IsRagdollActive());
  ASSERT_EQ(lines.size(), 2u);
  StepSeconds(0.5f);
  for (Rigidbody* b : Bodies()) EXPECT_TRUE(Finite(b->Position()));
}

}  // namespace
