// Root motion: authored displacement per state, delivered each frame to the object's handlers.

#include "animator_fixture.h"
#include "engine/animator/root_motion_handler.h"

namespace {

using animtest::AnimatorTest;
using engine::Animator;
using engine::Vec3;

// Moves its own object by the animator's motion, as the climbing moves do with the racer.
struct Mover : engine::Component, engine::RootMotionHandler {
  Vec3 total;
  Vec3 last;
  int calls = 0;
  void OnAnimatorMove(Animator& a) override {
    last = a.DeltaPosition();
    total += last;
    ++calls;
  }
};

constexpr const char* kMoves = R"({"parameters": [],
  "layers": [
    {"name": "body", "weight": 1, "defaultState": "Stand", "states": [
      {"name": "Stand", "length": 1},
      {"name": "Walk", "tag": "Motion", "length": 1.5, "loop": false, "rootMotion": {"velocity": [0, 0, 2]}},
      {"name": "Hop", "length": 0.5, "loop": false, "rootMotion": {"displacement": [0, 1, 0.5]}},
      {"name": "Climb Over", "length": 1, "loop": false, "rootMotion": {"curve": [
        {"t": 0.2, "position": [0, 0, 0]}, {"t": 0.5, "position": [0, 1.2, 0.3]}, {"t": 1, "position": [0, 0.8, 1]}]}},
      {"name": "Stride", "length": 0.5, "rootMotion": {"velocity": [1, 0, 0]}}]},
    {"name": "arms", "defaultState": "Wave", "states": [
      {"name": "Wave", "length": 1, "rootMotion": {"velocity": [0, 0, -1]}}]}]})";

class RootMotionTest : public AnimatorTest {
 protected:
  void SetUp() override {
    animator = &Make(kMoves);
    animator->SetApplyRootMotion(true);
    mover = &animator->Owner().AddComponent<Mover>();
  }
  /// Plays `state` from its start and returns the motion summed over `seconds` of frames.
  Vec3 Travel(const char* state, float seconds) {
    animator->Play(state, 0, 0.0f);
    mover->total = Vec3::Zero();
    StepSeconds(seconds);
    return mover->total;
  }
  Animator* animator = nullptr;
  Mover* mover = nullptr;
};

void ExpectNear(Vec3 got, Vec3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST_F(RootMotionTest, FrameDeltasSumToTheStatesAuthoredDisplacement) {
  struct Case {
    const char* state;
    float seconds;  // played for; clips are played past their end, which adds nothing
    Vec3 want;
  };
  const Case cases[] = {
      {"Walk", 2.0f, {0, 0, 3}},         // 2 units/s over 1.5 s
      {"Hop", 1.0f, {0, 1, 0.5f}},
      {"Climb Over", 1.5f, {0, 0.8f, 1}},  // end minus start of the curve
      {"Stride", 1.25f, {1.25f, 0, 0}},  // a loop: 2.5 cycles of 0.5 units
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    // The frame after Play shows the start pose, so one frame more covers the whole state.
    ExpectNear(Travel(c.state, c.seconds + 1.0f / 60.0f), c.want);
  }
}

TEST_F(RootMotionTest, EachFrameCarriesItsOwnShare) {
  Travel("Walk", 0.5f);
  ExpectNear(mover->last, {0, 0, 2.0f / 60.0f});
  EXPECT_EQ(mover->last, animator->DeltaPosition());
  const int calls = mover->calls;
  Travel("Climb Over", 0.1f);  // before the curve's first key: no motion yet, nothing handed over
  EXPECT_EQ(animator->DeltaPosition(), Vec3::Zero());
  EXPECT_EQ(mover->calls, calls);
}

TEST_F(RootMotionTest, MotionFollowsTheModelsRotationAndScale) {
  engine::Transform& t = animator->GetTransform();
  t.SetEulerAngles({0, 90, 0});  // forward turns to the right
  t.SetLocalScale({2, 2, 2});
  ExpectNear(Travel("Walk", 1.5f + 1.0f / 60.0f), {6, 0, 0});
}

TEST_F(RootMotionTest, LayerWeightsScaleEachLayersMotion) {
  animator->Play("Stride", 0);
  Step(1);
  animator->SetLayerWeight(0, 0.25f);
  animator->SetLayerWeight(1, 0.75f);
  Step(1);
  // 0.25 x (1, 0, 0) per second and 0.75 x (0, 0, -1) per second, over one frame.
  ExpectNear(animator->DeltaPosition(), Vec3{0.25f, 0, -0.75f} / 60.0f);
}

TEST_F(RootMotionTest, MotionIsDeliveredOnlyWhileSwitchedOnAndToEnabledHandlers) {
  // A state without motion (and the motion of a layer of weight 0) hands nothing over.
  Travel("Stand", 0.5f);
  EXPECT_EQ(mover->calls, 0);
  EXPECT_EQ(animator->DeltaPosition(), Vec3::Zero());

  animator->SetApplyRootMotion(false);
  Travel("Walk", 0.5f);
  EXPECT_EQ(mover->calls, 0);
  EXPECT_EQ(animator->DeltaPosition(), Vec3::Zero());

  animator->SetApplyRootMotion(true);
  mover->SetEnabled(false);
  Travel("Walk", 0.5f);
  EXPECT_EQ(mover->calls, 0);
  EXPECT_NE(animator->DeltaPosition(), Vec3::Zero());
  // Unhandled motion is discarded: the animator never moves its object itself.
  EXPECT_EQ(animator->GetTransform().Position(), Vec3::Zero());

  Mover& late = animator->Owner().AddComponent<Mover>();  // handlers added later are found
  Step(1);
  EXPECT_EQ(late.calls, 1);
}

TEST_F(RootMotionTest, PlayingAStateAtAnotherTimeIsNoMotion) {
  Travel("Walk", 0.25f);
  animator->Play("Walk", 0, 0.9f);
  const int calls = mover->calls;
  Step(1);
  EXPECT_EQ(animator->DeltaPosition(), Vec3::Zero());
  EXPECT_EQ(mover->calls, calls);
}

}  // namespace
