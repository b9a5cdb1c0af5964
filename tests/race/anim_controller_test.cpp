// The animation switcher: moves, switches, dances, respawns, resets and the turn blend.

#include <gtest/gtest.h>

#include "moves/run_anim.h"
#include "race_fixture.h"

namespace racetest {
namespace {

using engine::Vec3;

using AnimControllerTest = SwitcherFixture;

// The stride carries a one-unit step along x and a facing to the right, so the two checks separate
// moving from turning: a racer that slid sideways without turning would fail only the second.
TEST_F(AnimControllerTest, DrivenRunMovesAndFacesAlongTheStep) {
  ActorControllerBase& racer = ReadyRacer();
  racer.Move(Stride(MoveType::run, {1, 0, 0}, Vec3::Right()));
  EXPECT_NEAR(racer.GetTransform().Position().x, 1.0f, 1e-6f);
  EXPECT_NEAR(racer.GetTransform().Forward().x, 1.0f, 1e-5f);
}

// The step that asks for another move type only starts the switch, and its own distance is
// dropped. Each type gets a racer of its own, so a switch left running by one case can't hide the
// result of the next.
TEST_F(AnimControllerTest, AMoveTypeChangeDoesNotMoveTheRacerInThatFrame) {
  for (MoveType other : {MoveType::unbalancedRun, MoveType::ladder, MoveType::swing, MoveType::rope}) {
    SCOPED_TRACE(MoveTypeName(other));
    ActorControllerBase& racer = ReadyRacer();
    racer.Move(Stride(other));
    EXPECT_EQ(racer.GetTransform().Position(), Vec3::Zero());
    // While the switch runs no step moves the racer, whatever its type.
    racer.Move(Stride(other));
    // Even a run step, the type the racer had before the switch, must be dropped until the switch
    // is over.
    racer.Move(Stride(MoveType::run));
    EXPECT_EQ(racer.GetTransform().Position(), Vec3::Zero());
    Scene().Destroy(racer.Owner());
  }
}

// The two durations run one after the other: run holds on for 0.5 s, then ladder needs another
// 0.25 s. The checks fall at 0.45 s (still run), 0.55 s (ladder current but not ready) and 0.85 s,
// past the total of 0.75 s.
TEST_F(AnimControllerTest, SwitchWaitsTheEndDurationThenTheNewStart) {
  auto anims = InstantAnims();
  Def(anims, MoveType::run).endDuration = 0.5f;
  Def(anims, MoveType::ladder).startDuration = 0.25f;
  ActorControllerBase& racer = ReadyRacer(anims);
  AnimController& sw = Switcher(racer);
  Anims::AnimationBase* run = sw.FindAnim(MoveType::run);
  Anims::AnimationBase* ladder = sw.FindAnim(MoveType::ladder);

  racer.Move(Stride(MoveType::ladder));
  EXPECT_FALSE(run->isReady);
  StepSeconds(0.45f);
  EXPECT_EQ(sw.currentAnim.Get(), run) << "the ladder must not start before the run's end duration";
  EXPECT_EQ(racer.AnimForward(), 0.0f);
  StepSeconds(0.1f);
  EXPECT_EQ(sw.currentAnim.Get(), ladder);
  EXPECT_FALSE(ladder->isReady);
  // currentMoveType lags behind currentAnim: it names the old type until the new animation has
  // finished its start duration.
  EXPECT_EQ(sw.currentMoveType, MoveType::run);
  StepSeconds(0.3f);
  EXPECT_TRUE(ladder->isReady);
  EXPECT_EQ(sw.currentMoveType, MoveType::ladder);
  racer.Move(Stride(MoveType::ladder));
  EXPECT_NEAR(racer.GetTransform().Position().z, 1.0f, 1e-6f);
}

// StartDance sets the move type and the dance id at once, while currentAnim is checked only after
// two frames. The second call, with 7, must leave the 3 in place.
TEST_F(AnimControllerTest, DanceStartsOnceAndBlocksMovement) {
  ActorControllerBase& racer = ReadyRacer();
  AnimController& sw = Switcher(racer);
  sw.StartDance(3);
  EXPECT_EQ(sw.currentMoveType, MoveType::dance);
  EXPECT_EQ(Param(racer, AV::DanceId), 3.0f);
  sw.StartDance(7);
  EXPECT_EQ(Param(racer, AV::DanceId), 3.0f) << "a dancing character keeps its dance";
  Step(2);
  EXPECT_EQ(sw.currentAnim->moveType, MoveType::dance);
  racer.Move(Stride(MoveType::run));
  racer.Move(Stride(MoveType::ladder));
  EXPECT_EQ(racer.GetTransform().Position(), Vec3::Zero());
  // Ending the dance (here through a reset) clears the dance id.
  sw.ResetAnim();
  EXPECT_EQ(Param(racer, AV::DanceId), -1.0f);
}

TEST_F(AnimControllerTest, LoseDancesAreFifteenToNineteen) {
  ActorControllerBase& racer = ReadyRacer();
  for (int i = 0; i < 40; ++i) {
    AnimController& sw = Switcher(racer);
    // No frame runs inside the loop, so the move type is put back to run by hand before the next
    // draw instead of waiting for the reset to settle.
    sw.ResetAnim();
    sw.currentMoveType = MoveType::run;
    sw.StartLoseDance();
    float id = Param(racer, AV::DanceId);
    EXPECT_GE(id, 15.0f);
    EXPECT_LE(id, 19.0f);
  }
}

TEST_F(AnimControllerTest, RespawnIntoLadderPlaysIdleAndIsReadyAtOnce) {
  ActorControllerBase& racer = ReadyRacer();
  AnimController& sw = Switcher(racer);
  engine::Animator& a = AnimatorOf(racer);
  // Turn and DanceId get values a fresh racer would not have, so that the 0 and -1 read below can
  // only come from the respawn.
  a.SetFloat(AV::Turn, 0.5f);
  a.SetFloat(AV::DanceId, 4.0f);
  sw.ReSpawnPlayer(MoveType::ladder);
  EXPECT_EQ(sw.currentMoveType, MoveType::ladder);
  EXPECT_EQ(sw.currentAnim->moveType, MoveType::ladder);
  // No frame has run since the respawn, so readiness here can't be the outcome of a timed switch.
  EXPECT_TRUE(sw.currentAnim->isReady);
  EXPECT_EQ(a.GetLayerWeight(9), 1.0f);
  EXPECT_EQ(a.GetLayerWeight(0), 0.0f);
  EXPECT_EQ(a.GetFloat(AV::Turn), 0.0f);
  EXPECT_EQ(a.GetFloat(AV::DanceId), -1.0f);
  EXPECT_FALSE(a.GetBool(AV::Finish));
  Step(1);
  EXPECT_TRUE(a.GetCurrentStateInfo(0).IsName("Idle"));
  racer.Move(Stride(MoveType::ladder));
  EXPECT_NEAR(racer.GetTransform().Position().z, 1.0f, 1e-6f);
}

TEST_F(AnimControllerTest, RespawnIntoRunFiresFinishAndClearsTheBools) {
  ActorControllerBase& racer = ReadyRacer();
  engine::Animator& a = AnimatorOf(racer);
  a.SetBool(AV::OnLadder, true);
  a.SetBool(AV::OnSwing, true);
  Switcher(racer).ReSpawnPlayer(MoveType::run);
  // Finish is what tells the two respawns apart: it is set for run and stays false for ladder,
  // where the animator rests in Idle.
  EXPECT_TRUE(a.GetBool(AV::Finish));
  EXPECT_FALSE(a.GetBool(AV::OnLadder));
  EXPECT_FALSE(a.GetBool(AV::OnSwing));
  EXPECT_EQ(a.GetLayerWeight(0), 1.0f);
  Step(1);
  EXPECT_FALSE(a.GetCurrentStateInfo(0).IsName("Idle"));
}

TEST_F(AnimControllerTest, TurnTargetsTheSideOfTheLookPoint) {
  ActorControllerBase& racer = ReadyRacer();
  engine::Animator& a = AnimatorOf(racer);
  const float dt = engine::Time::DeltaTime();
  struct Case {
    const char* name;
    Vec3 look;
    float start;
    float target;
  };
  for (Case c : {Case{"straight ahead", {0, 0, 10}, 0.5f, 0.0f}, Case{"right", {10, 0, 0}, 0.0f, 1.0f},
                 Case{"left", {-10, 0, 0}, 0.0f, -1.0f}, Case{"right behind", {5, 0, -5}, 0.2f, 1.0f},
                 Case{"slightly right", {0.1f, 0, 10}, 0.0f, 4.75f * (1.0f - 10.0f / std::sqrt(100.01f))}}) {
    SCOPED_TRACE(c.name);
    a.SetFloat(AV::Turn, c.start);
    Switcher(racer).SetTurn(c.look);
    // One call covers the share 2 * dt of the gap to the target. With a dt of 0.02, the case
    // starting at 0.2 with target 1 would reach 0.2 + 0.8 * 0.04 = 0.232.
    EXPECT_NEAR(a.GetFloat(AV::Turn), engine::Lerp(c.start, c.target, 2 * dt), 1e-5f);
  }
  // Frame after frame it eases all the way.
  for (int i = 0; i < 600; ++i) {
    Step(1);
    Switcher(racer).SetTurn({-10, 0, 0});
  }
  EXPECT_NEAR(a.GetFloat(AV::Turn), -1.0f, 1e-3f);
}

TEST_F(AnimControllerTest, ResetAnimReturnsToAReadyRunOnLayerZero) {
  ActorControllerBase& racer = ReadyRacer();
  AnimController& sw = Switcher(racer);
  racer.Move(Stride(MoveType::ladder));
  Step(5);
  sw.AddRagdollForce({0, 0, 1});
  // The ragdoll must really be on before the reset, otherwise the check after it would pass
  // without proving anything.
  ASSERT_TRUE(sw.isRagdollActive);
  sw.ResetAnim();
  EXPECT_FALSE(sw.isRagdollActive);
  EXPECT_EQ(AnimatorOf(racer).GetLayerWeight(0), 1.0f);
  EXPECT_EQ(AnimatorOf(racer).GetLayerWeight(9), 0.0f);
  // Ragdoll and layer weights are restored within the call itself, but the current animation is
  // only checked after two frames.
  Step(2);
  EXPECT_EQ(sw.currentAnim->moveType, MoveType::run);
  EXPECT_TRUE(sw.currentAnim->isReady);
  EXPECT_EQ(sw.currentMoveType, MoveType::run);
}

}  // namespace
}  // namespace racetest
