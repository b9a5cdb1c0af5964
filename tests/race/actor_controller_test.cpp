// The racer base: stage completion, path length, knock-down and respawn, models, finish dances.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/collision.h"
#include "engine/render/mesh_renderer.h"
#include "race/collider_bridge.h"
#include "race_fixture.h"

namespace racetest {
namespace {

using engine::Vec3;

// Drives racers through short levels built from stage templates and checks how they finish stages,
// fall, respawn, change model and dance at the end. Tests act on a racer directly or through Hit,
// which sends a contact along the path physics uses, then step frames, because snaps, slides and
// respawns take effect only as time passes. The racer, its animation switcher, the level and the
// race manager share the state that is checked. A derived fixture at the end puts several racers
// on the final stage to compare their dances.
class ActorControllerTest : public RaceFixture {
 protected:
  /// Start 10, obstacle 12, finish 8: three stages along +z.
  LevelManager& ThreeStages(std::vector<MovementAnimationData> obstacleTable = {}) {
    // The stages begin at z = 0, 10 and 22, and the track ends at 30; the positions expected in
    // the tests follow from these sums.
    return BuildLevel(StageTemplate(10), {&StageTemplate(12, std::move(obstacleTable))}, StageTemplate(8));
  }
  ActorControllerBase& ReadyRacer() {
    ActorControllerBase& racer = Racer();
    // Two frames let the racer finish its start-up before a test changes its state.
    Step(2);
    return racer;
  }
  engine::GameObject& Obstacle(const char* tag = "Obstacle") {
    engine::GameObject& o = Create("hammer");
    o.SetTag(tag);
    return o;
  }
  /// Delivers a contact to the racer's inner body the way physics does.
  static void Hit(ActorControllerBase& racer, engine::GameObject& other, Vec3 point, Vec3 relativeVelocity) {
    // Only the first contact is filled in, so contactCount must be 1 for the receiver to find it.
    engine::Collision c;
    c.gameObject = &other;
    c.relativeVelocity = relativeVelocity;
    c.contacts[0].point = point;
    c.contactCount = 1;
    // The contact enters at the bridge on the inner body, so the forwarding from there to the
    // racer is tested along with the reaction.
    racer.SelectedCharacter()->InnerBody()->GetComponent<ToolScripts::ColliderBridge>()->OnCollisionEnter(c);
  }
  static engine::Rigidbody& Pelvis(ActorControllerBase& racer) { return *Switcher(racer).pelvis; }
};

TEST_F(ActorControllerTest, CompletingAStageMovesToTheNextAndSnapsAtTheEndOfTheFrame) {
  LevelManager& levels = ThreeStages();
  ActorControllerBase& racer = ReadyRacer();
  racer.SetCurrentStage(1);
  Step(1);
  ASSERT_NEAR(racer.GetTransform().Position().z, 10.0f, 1e-4f);
  // 12 is the full length of stage 1, so the racer stands at its end when the stage is completed.
  racer.SetCurrentDistanceInStage(12.0f);
  std::vector<StageScript*> completed;
  auto sub = racer.onStageCompleted.Subscribe([&](StageScript* s) { completed.push_back(s); });

  racer.StageCompleted(0.0f);
  EXPECT_EQ(racer.CurrentStageIndex, 2);
  EXPECT_EQ(racer.CurrentDistanceInStage(), 0.0f);
  ASSERT_EQ(completed.size(), 1u);
  EXPECT_EQ(completed[0], levels.GetStage(1));
  EXPECT_NEAR(racer.GetTransform().Position().z, 10.0f, 1e-4f) << "the snap waits for the end of the frame";
  Step(1);
  // Stage 2 begins at 10 + 12 = 22.
  EXPECT_NEAR(racer.GetTransform().Position().z, 22.0f, 1e-4f);
  EXPECT_FALSE(racer.IsLevelCompleted);
}

TEST_F(ActorControllerTest, RunningThroughTheTrackCompletesEveryStageOnce) {
  ThreeStages();
  ActorControllerBase& racer = ReadyRacer();
  racer.actorSpeed = 20.0f;
  racer.SetCurrentStage(0);
  int stages = 0, levelsDone = 0;
  auto sub = racer.onStageCompleted.Subscribe([&](StageScript*) { ++stages; });
  racer.onActorCompletedLevel = [&] {
    ++levelsDone;
    return false;
  };
  // At 20 units per second and 60 frames per second, the 30 units take about 90 frames. The limit
  // of 600 only keeps a racer that never finishes from hanging the test.
  for (int frame = 0; frame < 600 && !racer.IsLevelCompleted; ++frame) {
    racer.Move(racer.CurrentStage()->EvaluateMovementVector(racer));
    Step(1);
  }
  ASSERT_TRUE(racer.IsLevelCompleted);
  // The finishing step starts the dance before the switcher would apply it: one step short.
  EXPECT_NEAR(racer.GetTransform().Position().z, 30.0f - 20.0f / 60.0f, 0.01f);
  // Standing at the end, further steps complete nothing more.
  for (int frame = 0; frame < 10; ++frame) {
    racer.Move(racer.CurrentStage()->EvaluateMovementVector(racer));
    Step(1);
  }
  EXPECT_EQ(stages, 3);
  EXPECT_EQ(levelsDone, 1);
  EXPECT_EQ(Switcher(racer).currentMoveType, MoveType::dance);
}

TEST_F(ActorControllerTest, CompletedPathLengthAddsTheStagesBefore) {
  LevelManager& levels = BuildLevel(StageTemplate(10), {&StageTemplate(12), &StageTemplate(5)}, StageTemplate(3));
  ActorControllerBase& racer = ReadyRacer();
  racer.CurrentStageIndex = 2;
  racer.SetCurrentDistanceInStage(3.0f);
  // The stages before index 2 give 10 + 12 = 22, and the 3 units run in the current one make 25.
  // The whole track is 10 + 12 + 5 + 3 = 30, so the ratio is 25 / 30.
  EXPECT_NEAR(racer.CompletedPathLength(), 25.0f, 1e-4f);
  EXPECT_NEAR(racer.GetCompletedPathRatio(), 25.0f / 30.0f, 1e-5f);
  EXPECT_NEAR(levels.TotalLevelLength(), 30.0f, 1e-4f);
  racer.CurrentStageIndex = 0;
  racer.SetCurrentDistanceInStage(0.0f);
  EXPECT_EQ(racer.CompletedPathLength(), 0.0f);
}

TEST_F(ActorControllerTest, ObstacleContactPushesAwayFromTheContactCappedAtFifteen) {
  struct Case {
    const char* name;
    Vec3 relativeVelocity;
    Vec3 expectedForce;
  };
  // The contact lies ahead of the racer, so the push points back (-z), lifted by 0.1 x 100.
  const Vec3 clamped = Vec3{0, 10, -300}.Normalized() * 15.0f;
  // Only the z part of the relative velocity counts, times 100. In the first case -3 gives -300,
  // and with the lift of 10 the force is cut to length 15. In the second, -0.05 gives -5; (0, 10,
  // -5) is about 11.2 long and stays as it is. The sideways 2 and the downward -1 leave no trace.
  for (Case c : {Case{"3 units/s along the line, sideways part ignored", {2, 0, -3}, clamped},
                 Case{"slow: below the cap", {0, 0, -0.05f}, {0, 10, -5}},
                 Case{"moving away: pushed forward", {0, -1, 0.05f}, {0, 10, 5}}}) {
    SCOPED_TRACE(c.name);
    ActorControllerBase& racer = ReadyRacer();
    engine::GameObject& hammer = Obstacle();
    int failed = 0;
    auto sub = racer.onStageFailed.Subscribe([&](StageScript*) { ++failed; });
    Hit(racer, hammer, {0.0f, 0.8f, 1.0f}, c.relativeVelocity);
    EXPECT_FALSE(racer.IsActive);
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(Switcher(racer).isRagdollActive);
    EXPECT_TRUE(racer.SelectedCharacter()->InnerRigidbody()->IsKinematic());
    Vec3 v = Pelvis(racer).Velocity();
    // The pelvis takes 0.55 of the force as velocity, so the second case ends at (0, 5.5, -2.75).
    Vec3 expected = c.expectedForce * 0.55f;
    EXPECT_NEAR(v.x, expected.x, 1e-3f);
    EXPECT_NEAR(v.y, expected.y, 1e-3f);
    EXPECT_NEAR(v.z, expected.z, 1e-3f);
    // Each case makes its own racer and hammer, so the old pair goes before the next one is built.
    Scene().Destroy(racer.Owner());
    Scene().Destroy(hammer);
    Step(1);
  }
}

TEST_F(ActorControllerTest, ContactsThatAreNoKnockDown) {
  ActorControllerBase& racer = ReadyRacer();
  Hit(racer, Obstacle("Ground"), {0, 0, 1}, {0, 0, -3});
  EXPECT_TRUE(racer.IsActive) << "only objects tagged Obstacle knock racers down";
  GamePlayManager& race = Race();
  race.isGameStarted = false;
  Hit(racer, Obstacle(), {0, 0, 1}, {0, 0, -3});
  EXPECT_TRUE(racer.IsActive) << "contacts before the race has started are ignored";
  race.isGameStarted = true;
  // This is the same contact as the one just ignored; only isGameStarted differs, so the flag
  // alone decides.
  Hit(racer, Obstacle(), {0, 0, 1}, {0, 0, -3});
  EXPECT_FALSE(racer.IsActive);
}

TEST_F(ActorControllerTest, FailTwiceKnocksDownOnceAndRespawnsOnce) {
  ThreeStages();
  ActorControllerBase& racer = ReadyRacer();
  racer.SetCurrentStage(1);
  racer.SetCurrentDistanceInStage(6.0f);
  Step(1);
  int failed = 0;
  auto sub = racer.onStageFailed.Subscribe([&](StageScript*) { ++failed; });
  racer.Fail({0, 0, -5});
  Vec3 pelvisVelocity = Pelvis(racer).Velocity();
  // The second push points up while the first pointed back, so any part of it that got through
  // would change the saved velocity.
  racer.Fail({0, 20, 0});
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(Pelvis(racer).Velocity(), pelvisVelocity) << "a racer already down takes no second push";

  // The checks at 0.9 s and at 1.1 s in all enclose the respawn, which comes about one second
  // after the knock-down.
  StepSeconds(0.9f);
  EXPECT_FALSE(racer.IsActive);
  StepSeconds(0.2f);
  EXPECT_TRUE(racer.IsActive);
  EXPECT_FALSE(Switcher(racer).isRagdollActive);
  EXPECT_EQ(racer.CurrentStageIndex, 1);
  // Respawning keeps the stage but drops the 6 units run in it, so the racer returns from z = 16
  // to z = 10.
  EXPECT_EQ(racer.CurrentDistanceInStage(), 0.0f);
  EXPECT_NEAR(racer.GetTransform().Position().z, 10.0f, 1e-4f);
  EXPECT_TRUE(Pelvis(racer).IsKinematic());
  // Down again: only the second knock-down's respawn is pending.
  racer.Fail({0, 0, -5});
  EXPECT_EQ(failed, 2);
  StepSeconds(1.1f);
  EXPECT_TRUE(racer.IsActive);
}

TEST_F(ActorControllerTest, RespawnTakesTheMoveAndLaneOfTheStageStart) {
  StageScript& ladder = StageTemplate(12, {Entry(0, 1, MoveType::ladder)});
  ladder.actorMustWalkInMiddle = true;
  BuildLevel(StageTemplate(10), {&ladder}, StageTemplate(8));
  ActorControllerBase& racer = ReadyRacer();
  // The racer's own lane is 1.0. The middle stage must override it with -0.08 without losing it,
  // since the respawn on stage 0 further down expects 1.0 again.
  racer.SelectedCharacter()->SetPositionOffset(1.0f);
  racer.CurrentStageIndex = 1;
  // Calling Respawn without a knock-down leaves only its choice of move and lane to be tested.
  racer.Respawn();
  EXPECT_EQ(Switcher(racer).currentMoveType, MoveType::ladder);
  EXPECT_TRUE(Switcher(racer).currentAnim->isReady);
  EXPECT_NEAR(racer.SelectedCharacter()->InnerBody()->GetTransform().LocalPosition().x, -0.08f, 1e-6f);
  racer.CurrentStageIndex = 0;
  racer.Respawn();
  EXPECT_EQ(Switcher(racer).currentMoveType, MoveType::run);
  EXPECT_NEAR(racer.SelectedCharacter()->InnerBody()->GetTransform().LocalPosition().x, 1.0f, 1e-6f);
}

TEST_F(ActorControllerTest, EnteringAMiddleStageSlidesTheBodyToTheMiddle) {
  StageScript& middle = StageTemplate(12);
  middle.actorMustWalkInMiddle = true;
  BuildLevel(StageTemplate(10), {&middle}, StageTemplate(8));
  ActorControllerBase& racer = ReadyRacer();
  racer.SelectedCharacter()->SetPositionOffset(1.0f);
  racer.StageCompleted(0.0f);
  engine::Transform& inner = racer.SelectedCharacter()->InnerBody()->GetTransform();
  // After three frames the body must lie strictly between the two lanes, which rules out a jump; a
  // quarter of a second later it must have arrived.
  Step(3);
  EXPECT_LT(inner.LocalPosition().x, 1.0f);
  EXPECT_GT(inner.LocalPosition().x, -0.08f);
  StepSeconds(0.25f);
  EXPECT_NEAR(inner.LocalPosition().x, -0.08f, 1e-5f);
}

TEST_F(ActorControllerTest, KnockDownOnABonusLevelStaysDown) {
  LevelManager& levels = ThreeStages();
  levels.CurrentLevel->levelType = LevelType::BonusLevel;
  ActorControllerBase& racer = ReadyRacer();
  racer.Fail({0, 0, -5});
  // Three seconds is well past the one second after which a racer on an ordinary level is up
  // again.
  StepSeconds(3.0f);
  EXPECT_FALSE(racer.IsActive);
  EXPECT_TRUE(Pelvis(racer).Owner().ActiveSelf());
  // This brings the time since the hit to 4.1 s, just past the moment the body is hidden.
  StepSeconds(1.1f);
  EXPECT_FALSE(Pelvis(racer).Owner().ActiveSelf()) << "the body vanishes 4 s after the hit";
}

TEST_F(ActorControllerTest, CharacterTypeSelectsTheMatchingModelAndKeepsItOnAnUnknownId) {
  ActorControllerBase& racer = Racer(false, InstantAnims(), {4, 7, 9});
  // Visibility is switched on before the model changes, so the check below can tell whether the
  // new model took it over.
  racer.SetVisible(true);
  racer.SetCharacterType(7);
  ASSERT_EQ(racer.SelectedCharacter()->characterId, 7);
  EXPECT_EQ(racer.playerData.characterTypeId, 7);
  for (auto& c : racer.characters) EXPECT_EQ(c->Owner().ActiveSelf(), c->characterId == 7);
  EXPECT_TRUE(racer.SelectedCharacter()->meshRenderer->Enabled()) << "visibility carries over to the new model";

  std::vector<std::string> warnings;
  // The sink writes to a local vector by reference, so the previous sink must be back before the
  // test returns. No assertion that could leave early may stand between the two SetSink calls.
  auto previous = engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
    if (level == engine::LogLevel::Warning) warnings.emplace_back(text);
  });
  racer.SetCharacterType(42);
  engine::Log::SetSink(previous);
  // An unknown id must leave the model, the stored id and the active objects as they were, not
  // half changed.
  EXPECT_EQ(racer.SelectedCharacter()->characterId, 7);
  EXPECT_EQ(racer.playerData.characterTypeId, 7);
  for (auto& c : racer.characters) EXPECT_EQ(c->Owner().ActiveSelf(), c->characterId == 7);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("42"), std::string::npos);
}

TEST_F(ActorControllerTest, ResetHidesEveryModelAndRespawnsAtTheStageStart) {
  ThreeStages();
  ActorControllerBase& racer = Racer(false, InstantAnims(), {0, 1});
  racer.SetVisible(true);
  racer.CurrentStageIndex = 1;
  racer.SetCurrentDistanceInStage(4.0f);
  racer.ResetActor();
  EXPECT_FALSE(racer.Visible());
  for (auto& c : racer.characters) EXPECT_FALSE(c->meshRenderer->Enabled());
  EXPECT_EQ(racer.CurrentDistanceInStage(), 0.0f);
  // The position is already right before any frame has run, unlike the snap after StageCompleted,
  // which waits for the end of the frame.
  EXPECT_NEAR(racer.GetTransform().Position().z, 10.0f, 1e-4f);
  Step(2);
  EXPECT_TRUE(Switcher(racer).currentAnim->isReady);
}

// Puts racers one StageCompleted call away from the end of the level, so a test sets the finishing
// order simply by the order of its calls.
class FinishDanceTest : public ActorControllerTest {
 protected:
  /// Racers that start on the final stage of a one-obstacle level, all in the race.
  std::vector<ActorControllerBase*> Field(int count) {
    ThreeStages();
    GamePlayManager& race = Race();
    race.isGameStarted = true;
    std::vector<ActorControllerBase*> racers;
    for (int i = 0; i < count; ++i) {
      ActorControllerBase& r = Racer();
      // Racers get dances 2, 3, 4 and so on, so the id being played tells whose dance it is.
      r.playerData.finishAnimationId = 2 + i;
      r.CurrentStageIndex = 2;
      // The captured references name the racer and the race themselves, so the callback stays
      // valid after this pass of the loop. It adds the racer to the finishers, which the choice of
      // dance takes into account.
      r.onActorCompletedLevel = [&race, &r] {
        race._finishedActors.emplace_back(&r);
        return false;
      };
      race._activeActors.emplace_back(&r);
      racers.push_back(&r);
    }
    Step(2);
    return racers;
  }
};

TEST_F(FinishDanceTest, FirstFinishersDanceTheirDanceAndTheLastALoseDance) {
  std::vector<ActorControllerBase*> r = Field(3);
  r[0]->StageCompleted(0.0f);
  r[1]->StageCompleted(0.0f);
  r[2]->StageCompleted(0.0f);
  EXPECT_EQ(Param(*r[0], AV::DanceId), 2.0f);
  EXPECT_EQ(Param(*r[1], AV::DanceId), 3.0f);
  float lose = Param(*r[2], AV::DanceId);
  // Any id from 15 to 19 counts as a lose dance, so the test checks the range. The racer's own
  // dance, 4, would fail it.
  EXPECT_GE(lose, 15.0f);
  EXPECT_LE(lose, 19.0f);
  for (ActorControllerBase* racer : r) EXPECT_TRUE(racer->IsLevelCompleted);
}

TEST_F(FinishDanceTest, AnEntryThatNeverFinishedMakesTheFinisherNotLast) {
  std::vector<ActorControllerBase*> r = Field(3);
  r[0]->StageCompleted(0.0f);
  // The race puts a racer among the finishers without completion when it ends the race early.
  GamePlayManager::Instance->_finishedActors.emplace_back(r[1]);
  // The first two racers are both listed as finishers, but only r[0] has completed the level. That
  // makes r[2] the second of three and not the last, so it plays its own dance, 2 + 2 = 4.
  r[2]->StageCompleted(0.0f);
  EXPECT_EQ(Param(*r[2], AV::DanceId), 4.0f);
}

TEST_F(FinishDanceTest, ALoneRacerFinishesWithItsDance) {
  std::vector<ActorControllerBase*> r = Field(1);
  r[0]->StageCompleted(0.0f);
  // A lone racer is first and last at once; being first wins, so it gets its own dance and not a
  // lose dance.
  EXPECT_EQ(Param(*r[0], AV::DanceId), 2.0f);
}

}  // namespace
}  // namespace racetest
