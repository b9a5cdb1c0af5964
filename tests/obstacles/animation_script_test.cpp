// The property animation engine: pass timing, loop modes across the pass boundary, pauses, start
// phases, phase points, value spaces and physics-step driving.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/transform.h"
#include "levels/stage_script.h"
#include "obstacles/animation_fixture.h"

using engine::Vec3;
using obstacletest::AnimationTest;

namespace {

float X(const engine::GameObject& o) { return o.GetTransform().LocalPosition().x; }

class AnimationScriptTest : public AnimationTest {
 protected:
  std::vector<float> Run(const engine::GameObject& target, int frames) {
    std::vector<float> xs;
    for (int i = 0; i < frames; ++i) {
      Step();
      xs.push_back(X(target));
    }
    return xs;
  }
};

TEST_F(AnimationScriptTest, LoopRestsAtZeroForThreeUpdatesAcrossThePassBoundary) {
  engine::GameObject* part = nullptr;
  MoveTrack(LoopType::Loop, {0, 0, 0}, {4, 0, 0}, &part);
  // Enter Running (0), 1, 2, 3, the finishing update shows 0, Finished->Started 0,
  // Started->Running 0, then the next pass.
  EXPECT_EQ(Run(*part, 9), (std::vector<float>{0, 1, 2, 3, 0, 0, 0, 1, 2}));
}

TEST_F(AnimationScriptTest, PingPongRunsBackWithANegativePhaseAndPausesShowTheirEnds) {
  engine::GameObject* part = nullptr;
  AnimationScript& script = MoveTrack(LoopType::PingPong, {0, 0, 0}, {4, 0, 0}, &part);
  std::vector<float> phases;
  std::vector<float> xs;
  for (int i = 0; i < 10; ++i) {
    Step();
    phases.push_back(script.GetCurrentAnimTime(0));
    xs.push_back(X(*part));
  }
  EXPECT_EQ(xs, (std::vector<float>{0, 1, 2, 3, 4, 4, 4, 3, 2, 1}));
  EXPECT_EQ(phases, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, -1, -1, -1, -0.75f, -0.5f, -0.25f}));
}

TEST_F(AnimationScriptTest, PausesLastInScaledTimeAndShowTheCurveEnds) {
  engine::GameObject* part = nullptr;
  AnimationScript& script = MoveTrack(LoopType::Loop, {0, 0, 0}, {4, 0, 0}, &part);
  script.speedFactor = 2.0f;  // each update advances 0.5
  script.animations[0].delayOnStart = 1.0f;
  script.animations[0].delayOnFinish = 0.5f;
  // Start pause 1.0 at 0.5 per update: two updates at 0, the third enters Running; a pass of two
  // updates; the finish pause of one update holds the destination; then the start pause again.
  EXPECT_EQ(Run(*part, 8), (std::vector<float>{0, 0, 0, 2, 0, 4, 0, 0}));
}

TEST_F(AnimationScriptTest, SpeedFactorAndGlobalMultiplierScaleThePass) {
  engine::GameObject* part = nullptr;
  AnimationScript& script = MoveTrack(LoopType::Once, {0, 0, 0}, {4, 0, 0}, &part);
  script.speedFactor = 0.5f;
  RaceSettings::GlobalSpeedMultiplier = 2.0f;
  EXPECT_EQ(Run(*part, 5), (std::vector<float>{0, 1, 2, 3, 4}));
}

TEST_F(AnimationScriptTest, OnceHoldsItsEndRaisesFinishedEveryUpdateAndResetsToWhereItStood) {
  engine::GameObject* part = nullptr;
  AnimationScript& script = MoveTrack(LoopType::Once, {0, 0, 0}, {0, -5, 0}, &part);
  part->GetTransform().SetLocalPosition({1, 2, 3});
  script.animations[0].useDestValueAsDelta = true;
  int finished = 0;
  script.animations[0].onAnimationFinished = [&] { ++finished; };
  Step(5);
  EXPECT_EQ(part->GetTransform().LocalPosition(), (Vec3{1, -3, 3}));
  EXPECT_EQ(finished, 1);
  Step(3);
  EXPECT_EQ(part->GetTransform().LocalPosition(), (Vec3{1, -3, 3}));
  EXPECT_EQ(finished, 4);
  script.ResetAnimation();
  EXPECT_EQ(part->GetTransform().LocalPosition(), (Vec3{1, 2, 3}));
  Step(3);
  EXPECT_EQ(finished, 4) << "a reset component stands still";
  EXPECT_FALSE(script.IsAnimationStarted());
}

TEST_F(AnimationScriptTest, WithoutAutoStartNothingIsWrittenUntilStarted) {
  engine::GameObject* part = nullptr;
  AnimationScript& script = MoveTrack(LoopType::Loop, {5, 0, 0}, {9, 0, 0}, &part);
  script.autoStart = false;
  script.StartAnimation();  // before set-up: set-up takes the flag from autoStart
  Step(3);
  EXPECT_EQ(X(*part), 0.0f);
  script.StartAnimation();
  Step();
  EXPECT_EQ(X(*part), 5.0f) << "the first update shows the curve at 0";
  Step();
  EXPECT_EQ(X(*part), 6.0f);
}

TEST_F(AnimationScriptTest, TimeOffsetStartsOnlyTheFirstPassLate) {
  engine::GameObject* part = nullptr;
  AnimationScript& script = MoveTrack(LoopType::Loop, {0, 0, 0}, {4, 0, 0}, &part);
  script.animations[0].timeOffset = 0.5f;
  EXPECT_EQ(Run(*part, 8), (std::vector<float>{2, 3, 0, 0, 0, 1, 2, 3}));
}

TEST_F(AnimationScriptTest, IncrementalRotationTurnsOnWithoutAJumpAndBoundedAngles) {
  engine::GameObject& root = Create("wheel");
  auto& script = root.AddComponent<AnimationScript>();
  script.animations.push_back({});
  AnimationData& track = script.animations[0];
  track.transform = &root;
  track.animationType = AnimationType::Rotate;
  track.destValue = {0, 60, 0};
  track.incremental = true;
  Step();
  for (int i = 0; i < 36; ++i) {
    Vec3 before = root.GetTransform().Forward();
    Step();
    // 15 degrees or a rest per update; a jump back to the start would turn 45 at the seam.
    float turned = engine::Angle(before, root.GetTransform().Forward());
    EXPECT_TRUE(std::abs(turned) < 1e-2f || std::abs(turned - 15.0f) < 1e-2f) << "update " << i << ": " << turned;
    EXPECT_LT(std::abs(script.animations[0].startValue.y), 360.0f);
  }
  // A pass takes six updates (three moving, three at the seam): six passes of 60 degrees: a full turn, and the stored angles went round the seam at 360.
  EXPECT_NEAR(engine::Angle(Vec3::Forward(), root.GetTransform().Forward()), 0.0f, 0.05f);
}

TEST_F(AnimationScriptTest, ScaleAndWorldSpaceWritesGoThroughTheParent) {
  engine::GameObject& parent = Create("parent");
  parent.GetTransform().SetLocalScale({2, 2, 2});
  parent.GetTransform().SetPosition({10, 0, 0});
  auto& script = parent.AddComponent<AnimationScript>();
  script.loopType = LoopType::Once;
  engine::GameObject& child = Create("child", &parent.GetTransform());
  AnimationData scale;
  scale.transform = &child;
  scale.animationType = AnimationType::Scale;
  scale.localSpace = false;
  scale.startValue = {2, 2, 2};
  scale.destValue = {6, 6, 6};
  AnimationData move;
  move.transform = &child;
  move.localSpace = false;
  move.startValue = {10, 0, 0};
  move.destValue = {10, 0, 8};
  script.animations = {scale, move};
  Step(5);
  EXPECT_NEAR(child.GetTransform().LossyScale().x, 6.0f, 1e-5f);
  EXPECT_NEAR(child.GetTransform().LocalScale().x, 3.0f, 1e-5f);
  EXPECT_NEAR(child.GetTransform().Position().z, 8.0f, 1e-5f);
  EXPECT_NEAR(child.GetTransform().LocalPosition().z, 4.0f, 1e-5f);
}

TEST_F(AnimationScriptTest, ConstrainedAxesKeepTheTransformsOwnValue) {
  engine::GameObject* part = nullptr;
  AnimationScript& script = MoveTrack(LoopType::Once, {0, 0, 0}, {4, 4, 4}, &part);
  script.animations[0].constraints.doNotAnimateY = true;
  part->GetTransform().SetLocalPosition({0, 7, 0});
  Step(5);
  EXPECT_EQ(part->GetTransform().LocalPosition(), (Vec3{4, 7, 4}));
}

TEST_F(AnimationScriptTest, SwingPositionReadsTheLiveAngle) {
  engine::GameObject& root = Create("swing");
  auto& script = root.AddComponent<AnimationScript>();
  EXPECT_EQ(script.GetSwingPosition(), 1.0f) << "no tracks";
  AnimationData track;
  track.transform = &root;
  track.animationType = AnimationType::Rotate;
  track.startValue = {60, 0, 0};
  track.destValue = {-60, 0, 0};
  script.animations.push_back(track);
  root.GetTransform().SetLocalEulerAngles({330, 0, 0});
  EXPECT_NEAR(script.GetSwingPosition(), 0.75f, 1e-4f);
  root.GetTransform().SetLocalEulerAngles({60, 0, 0});
  EXPECT_NEAR(script.GetSwingPosition(), 0.0f, 1e-4f);
}

// Phase points by loop mode, over the first passes of two tracks.
struct PhasePointCase {
  const char* name;
  LoopType loop;
  float point;
  int frames;
  int firesPerTrack;
};

class PhasePointTest : public AnimationTest, public ::testing::WithParamInterface<PhasePointCase> {};

TEST_P(PhasePointTest, FiresOncePerCrossingForEachTrack) {
  const PhasePointCase& c = GetParam();
  AnimationScript& script = MoveTrack(c.loop, {0, 0, 0}, {4, 0, 0});
  AddTrack(script, {0, 0, 0}, {1, 0, 0});
  std::vector<int> fired(2, 0);
  engine::Subscription sub = script.OnAnimationStep(c.point, [&](int track) { ++fired[static_cast<size_t>(track)]; });
  Step(c.frames);
  EXPECT_EQ(fired, (std::vector<int>{c.firesPerTrack, c.firesPerTrack}));
}

// A Loop pass with step 0.25 takes six updates (three moving, the finishing update and two seam
// updates); 15 updates cross 0.45 in three passes.
INSTANTIATE_TEST_SUITE_P(
    Modes, PhasePointTest,
    ::testing::Values(PhasePointCase{"LoopOncePerPass", LoopType::Loop, 0.45f, 15, 3},
                      PhasePointCase{"LoopNeverAtZero", LoopType::Loop, 0.0f, 15, 0},
                      PhasePointCase{"LoopNeverAtOne", LoopType::Loop, 1.0f, 15, 0},
                      // Up (0.5), then down: 0.5 again; the next way up passes it a third time.
                      PhasePointCase{"PingPongUpAndDown", LoopType::PingPong, 0.45f, 14, 3},
                      // Reaching the end and each later update of an ended Once track.
                      PhasePointCase{"OnceAtOneEveryUpdateAfterTheEnd", LoopType::Once, 1.0f, 8, 4},
                      PhasePointCase{"OnceMidwayOnlyOnce", LoopType::Once, 0.45f, 8, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimationScriptTest, PointsRegisteredTwiceAtOnePhaseRunInOrder) {
  AnimationScript& script = MoveTrack(LoopType::Loop, {0, 0, 0}, {1, 0, 0});
  std::vector<int> order;
  engine::Subscription a = script.OnAnimationStep(0.5f, [&](int) { order.push_back(1); });
  engine::Subscription b = script.OnAnimationStep(0.5f, [&](int) { order.push_back(2); });
  Step(3);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  b.Reset();
  Step(7);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 1}));
}

// Physics-step driving: a kinematic slab slides through the physics layer into a ball that has
// fallen asleep on the floor; the swept move reaches and pushes it. Frames of 1/60 s.
class PhysicsDrivenAnimationTest : public AnimationTest {
 protected:
  PhysicsDrivenAnimationTest() : AnimationTest(engine::EngineConfig{}) {}
};

TEST_F(PhysicsDrivenAnimationTest, AdvancesPerPhysicsStepAndPushesASleepingBody) {
  AddPhysicsWorld();
  engine::GameObject& floor = Create("floor");
  floor.GetTransform().SetPosition({0, -0.5f, 0});
  floor.AddComponent<engine::BoxCollider>().SetSize({20, 1, 20});
  engine::GameObject& ball = Create("ball");
  ball.GetTransform().SetPosition({0, 0.5f, 0});
  ball.AddComponent<engine::SphereCollider>().SetRadius(0.5f);
  auto& ballBody = ball.AddComponent<engine::Rigidbody>();
  StepSeconds(3.0f);
  ASSERT_TRUE(ballBody.IsSleeping());

  engine::GameObject& root = Create("pusher root");
  auto& script = root.AddComponent<AnimationScript>();
  script.animatePhysics = true;
  script.loopType = LoopType::Once;
  script.speedFactor = 0.5f;
  engine::GameObject& slab = Create("slab", &root.GetTransform());
  slab.GetTransform().SetPosition({-3, 0.5f, 0});
  slab.AddComponent<engine::BoxCollider>().SetSize({1, 1, 2});
  AnimationData track;
  track.transform = &slab;
  track.startValue = {-3, 0.5f, 0};
  track.destValue = {3, 0.5f, 0};
  script.animations.push_back(track);

  Step(1);
  auto* body = slab.GetComponent<engine::Rigidbody>();
  ASSERT_NE(body, nullptr) << "physics driving gives the target a kinematic body";
  EXPECT_TRUE(body->IsKinematic());
  // 50 physics steps of 0.02 s at half speed advance the phase by 0.5 (less the update that
  // enters Running), whatever the frame rate.
  float phase0 = script.GetCurrentAnimTime(0);
  StepSeconds(1.0f);
  EXPECT_NEAR(script.GetCurrentAnimTime(0) - phase0, 0.5f, 0.03f);
  StepSeconds(1.5f);
  EXPECT_GT(ball.GetTransform().Position().x, 1.0f) << "the sleeping ball was reached and pushed";
}

}  // namespace

namespace {

TEST_F(AnimationScriptTest, AStageReportsTrackZeroOfItsObstacleAnimation) {
  engine::GameObject& stageRoot = Create("stage");
  stageRoot.SetActive(false);
  auto& stage = stageRoot.AddComponent<StageScript>();
  engine::GameObject& obstacle = Create("obstacle", &stageRoot.GetTransform());
  auto& script = obstacle.AddComponent<AnimationScript>();
  script.loopType = LoopType::PingPong;
  AddTrack(script, {0, 0, 0}, {1, 0, 0});
  stageRoot.SetActive(true);
  EXPECT_EQ(stage.GetCurrentAnimTime(), 0.0f);
  Step(7);
  EXPECT_EQ(stage.GetCurrentAnimTime(), -1.0f);
  Step();
  EXPECT_EQ(stage.GetCurrentAnimTime(), -0.75f);
}

}  // namespace
