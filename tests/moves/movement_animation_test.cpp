// The movement animations: take-over and hand-over of each, the run's per-frame ramp and the
// layer crossfade.

#include <gtest/gtest.h>

#include "moves/dance_anim.h"
#include "moves/run_anim.h"
#include "race/race_fixture.h"

namespace racetest {
namespace {

using engine::Vec3;
using MovementAnimationTest = SwitcherFixture;

// Going up, the ramp advances with the calls to Move and not with time: no frame is stepped
// between the readings. Going down, there are no Move calls, so the stopping itself takes off a
// tenth in each stepped frame.
TEST_F(MovementAnimationTest, RunRampsTenFramesUpAndTenFramesDown) {
  ActorControllerBase& racer = ReadyRacer();
  std::vector<float> up;
  for (int i = 0; i < 10; ++i) {
    racer.Move(Stride(MoveType::run, {}));
    up.push_back(Param(racer, AV::Forward));
  }
  EXPECT_NEAR(up[0], 0.1f, 1e-6f);
  // The ninth reading still has to be short of full, which pins the ramp to exactly ten calls: 0.1
  // after the first, about 0.9 after the ninth, 1.0 after the tenth.
  EXPECT_LT(up[8], 1.0f);
  EXPECT_FLOAT_EQ(up[9], 1.0f);

  racer.StopActor();
  std::vector<float> down;
  for (int i = 0; i < 10; ++i) {
    Step(1);
    down.push_back(Param(racer, AV::Forward));
  }
  EXPECT_NEAR(down[0], 0.9f, 1e-5f);
  // About 0.1 is left after nine frames, so a ramp that finished a frame early would fail here.
  EXPECT_GT(down[8], 0.05f);
  EXPECT_NEAR(down[9], 0.0f, 1e-5f);
  // The next driven step ends the stopping.
  racer.Move(Stride(MoveType::run, {}));
  Step(1);
  EXPECT_FALSE(Switcher(racer).isStoping);
  EXPECT_GT(Param(racer, AV::Forward), 0.0f);
}

TEST_F(MovementAnimationTest, LeavingTheRunKeepsForwardOnlyTowardsASwing) {
  struct Case {
    MoveType next;
    float forward;
  };
  for (Case c : {Case{MoveType::swing, 1.0f}, Case{MoveType::ladder, 0.0f}, Case{MoveType::unbalancedRun, 0.0f},
                 Case{MoveType::dance, 0.0f}}) {
    SCOPED_TRACE(MoveTypeName(c.next));
    ActorControllerBase& racer = ReadyRacer();
    // Ten driven calls bring forward to 1, so a kept value and a cleared one can be told apart.
    for (int i = 0; i < 10; ++i) racer.Move(Stride(MoveType::run, {}));
    // Taken before the next move, since currentAnim may point to another animation after it.
    Anims::AnimationBase* run = Switcher(racer).currentAnim.Get();
    racer.Move(Stride(c.next, {}));
    EXPECT_FLOAT_EQ(run->forward, c.forward);
    EXPECT_FLOAT_EQ(Param(racer, AV::Forward), c.forward);
    // Each row starts with a racer of its own, whose ramp begins at zero.
    Scene().Destroy(racer.Owner());
  }
}

TEST_F(MovementAnimationTest, CrossfadeMovesFullWeightToTheNewLayerOverHalfASecond) {
  ActorControllerBase& racer = ReadyRacer();
  engine::Animator& a = AnimatorOf(racer);
  ASSERT_EQ(a.GetLayerWeight(0), 1.0f);
  racer.Move(Stride(MoveType::ladder));
  Step(10);
  float mid = a.GetLayerWeight(9);
  EXPECT_GT(mid, 0.0f);
  EXPECT_LT(mid, 1.0f);
  EXPECT_NEAR(a.GetLayerWeight(0), 1.0f - mid, 1e-5f);
  // With the ten frames already stepped, this goes past the half second, so the weights can be
  // compared exactly.
  StepSeconds(0.5f);
  EXPECT_EQ(a.GetLayerWeight(9), 1.0f);
  EXPECT_EQ(a.GetLayerWeight(0), 0.0f);
}

TEST_F(MovementAnimationTest, CrossfadeWithNoLayerAtFullWeightSnapsAndLeavesTheMix) {
  ActorControllerBase& racer = ReadyRacer();
  engine::Animator& a = AnimatorOf(racer);
  // Neither layer is at 1, so the crossfade finds no layer to fade out.
  a.SetLayerWeight(0, 0.6f);
  a.SetLayerWeight(1, 0.4f);
  Anims::AnimationBase* ladder = Switcher(racer).FindAnim(MoveType::ladder);
  ladder->StartAnim();
  EXPECT_EQ(a.GetLayerWeight(9), 1.0f);
  // Forty frames outlast a half-second fade, so one running unseen would have changed the mix by
  // now.
  Step(40);
  EXPECT_FLOAT_EQ(a.GetLayerWeight(0), 0.6f);
  EXPECT_FLOAT_EQ(a.GetLayerWeight(1), 0.4f);
}

TEST_F(MovementAnimationTest, EachMoveTakesOverAfterItsStartAndHandsOverAsItsKindDoes) {
  struct Case {
    MoveType type;
    bool readyAtOnce;
    float forwardAfterEndTowardsSwing;  // EndAnim(false) after a driven frame
  };
  ActorControllerBase& racer = ReadyRacer();
  for (Case c : {Case{MoveType::run, false, 1.0f}, Case{MoveType::unbalancedRun, false, 0.0f},
                 Case{MoveType::dance, true, 1.0f}, Case{MoveType::ladder, false, 0.0f},
                 Case{MoveType::rope, false, 0.0f}, Case{MoveType::swing, false, 0.0f},
                 Case{MoveType::zipline, false, 0.0f}}) {
    SCOPED_TRACE(MoveTypeName(c.type));
    Anims::AnimationBase* a = Switcher(racer).FindAnim(c.type);
    ASSERT_NE(a, nullptr);
    // The two waits below end at 0.25 s and 0.35 s, one on either side of this duration.
    a->startDuration = 0.3f;
    a->StartAnim();
    EXPECT_EQ(a->isReady, c.readyAtOnce);
    StepSeconds(0.25f);
    EXPECT_EQ(a->isReady, c.readyAtOnce);
    StepSeconds(0.1f);
    EXPECT_TRUE(a->isReady);
    if (c.type == MoveType::run) {
      for (int i = 0; i < 10; ++i) a->Move();
    } else {
      a->Move();
      EXPECT_EQ(a->forward, 1.0f) << "plain moves drive at full forward at once";
    }
    a->EndAnim(false);
    EXPECT_EQ(a->isReady, c.type == MoveType::dance) << "only the dance stays ready";
    EXPECT_FLOAT_EQ(a->forward, c.forwardAfterEndTowardsSwing);
    a->Stop();
    // Stop takes the run down by its ramp, from 1 to no lower than 0.8 here, while the other moves
    // drop to zero at once.
    EXPECT_EQ(c.type == MoveType::run ? a->forward >= 0.8f : a->forward == 0.0f, true);
  }
}

TEST_F(MovementAnimationTest, EndingADanceClearsTheDanceId) {
  ActorControllerBase& racer = ReadyRacer();
  // Any id other than -1 would do; it shows that the end of the dance wrote the -1.
  AnimatorOf(racer).SetFloat(AV::DanceId, 6.0f);
  Anims::AnimationBase* dance = Switcher(racer).FindAnim(MoveType::dance);
  dance->StartAnim();
  dance->EndAnim(true);
  EXPECT_EQ(Param(racer, AV::DanceId), -1.0f);
  EXPECT_TRUE(dance->isReady);
}

}  // namespace
}  // namespace racetest
