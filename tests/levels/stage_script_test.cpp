/*
 * Checks how a stage moves racers: a distance selects a track segment, the segment selects a
 * movement table entry, and that entry's factor scales the step. The step tests build a stage with
 * MakeStage, set a frame time and pass a FakeRacer to EvaluateMovementVector. They then read both
 * the returned MovementData and what the call wrote into the racer. The frame time is shared
 * state, so it has to be set before a step and is put back to zero after each test. Other tests
 * cover placing, heights, projection onto the track and camera defaults, and the last one compares
 * many steps with fresh track queries.
 */
#include <gtest/gtest.h>

#include "stage_test_support.h"
#include "support/scene_test.h"

using engine::Vec3;
using stagetest::Entry;
using stagetest::FakeRacer;
using stagetest::MakeStage;

namespace {

constexpr float kTol = 1e-4f;

// Compares each component separately and carries on after a mismatch, so one run shows all the
// axes that are off. A tolerance of 0 asks for equal values.
void ExpectNear(Vec3 a, Vec3 b, float tol = kTol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class StageScriptTest : public testsupport::SceneTest {
 protected:
  // Points at distances 0, 4 and 10: segment 0 is [0, 4], segment 1 is (4, 10].
  StageScript& Straight(std::vector<MovementAnimationData> table = {}) {
    return MakeStage(Scene(), {{0, 0, 0}, {0, 0, 4}, {0, 0, 10}}, std::move(table));
  }
  // Puts the frame time back to zero so that the next test does not inherit this one's step size.
  void TearDown() override {
    stagetest::SetFrameTime(0.0f);
    SceneTest::TearDown();
  }
};

TEST_F(StageScriptTest, PointAreaPutsADistanceOnAPointIntoTheSegmentEndingThere) {
  StageScript& stage = Straight();
  ASSERT_EQ(stage.SplinePointDistances().size(), 3u);
  // The cases below use this measured distance instead of a literal 4. If rounding left it
  // slightly under 4, the literal would fall into segment 1.
  EXPECT_NEAR(stage.SplinePointDistances()[1], 4.0f, kTol);
  // No segment ends at 0, so the start belongs to segment 0. The full length belongs to the last
  // segment, while distances off either end, such as 10.5 and -1, give segment 0.
  struct Case {
    float distance;
    int segment;
  } cases[] = {{0.0f, 0}, {stage.SplinePointDistances()[1], 0}, {4.01f, 1}, {stage.StageLength(), 1},
               {10.5f, 0}, {-1.0f, 0}};
  for (const Case& c : cases) EXPECT_EQ(stage.GetPointArea(c.distance), c.segment) << "distance " << c.distance;
}

TEST_F(StageScriptTest, MovementTableLookup) {
  // The entries are listed in reverse, so the lookup has to go by range and not by position in the
  // table. Distance 2 is on segment 0 and finds the ladder entry with range 0 to 1, and distance 6
  // is on segment 1 and finds the rope.
  StageScript& stage = Straight({Entry(1, 2, MoveType::rope, 0.5f), Entry(0, 1, MoveType::ladder, 0.8f)});
  EXPECT_EQ(stage.GetAnimationDataForDistance(2.0f).moveType, MoveType::ladder);
  EXPECT_EQ(stage.GetAnimationDataForDistance(6.0f).moveType, MoveType::rope);
  EXPECT_FLOAT_EQ(stage.GetAnimationDataForDistance(6.0f).speedFactor, 0.5f);
  // Beyond the last point the entry of segment 0 applies.
  EXPECT_EQ(stage.GetAnimationDataForDistance(50.0f).moveType, MoveType::ladder);
}

TEST_F(StageScriptTest, EmptyOrUncoveringTableMovesAsRunAtFullSpeed) {
  StageScript& empty = Straight();
  MovementAnimationData d = empty.GetAnimationDataForDistance(6.0f);
  EXPECT_EQ(d.moveType, MoveType::run);
  EXPECT_FLOAT_EQ(d.speedFactor, 1.0f);
  EXPECT_EQ(d.animationRange.x, 0);
  EXPECT_EQ(d.animationRange.y, 2);  // segment 1 + 1

  // This table is not empty but covers segment 0 only, so a distance on segment 1 gets the same
  // run default.
  StageScript& partial = Straight({Entry(0, 1, MoveType::swing, 0.3f)});
  EXPECT_EQ(partial.GetAnimationDataForDistance(6.0f).moveType, MoveType::run);
}

TEST_F(StageScriptTest, EvaluateAdvancesByFrameTimeSpeedAndFactor) {
  StageScript& stage = Straight({Entry(0, 1, MoveType::run, 1.0f), Entry(1, 2, MoveType::unbalancedRun, 0.5f)});
  FakeRacer racer;
  racer.speed = 4.0f;
  stagetest::SetFrameTime(0.25f);
  MovementData m = stage.EvaluateMovementVector(racer);
  // 0.25 s at speed 4 and factor 1 gives a step of 1.
  EXPECT_NEAR(racer.distance, 1.0f, kTol);
  ExpectNear(m.MoveDistance, {0, 0, 1});
  ExpectNear(m.MoveDirection, {0, 0, 1});
  EXPECT_EQ(m.MoveType, MoveType::run);

  racer.distance = 6.0f;  // on segment 1: half speed, and the new position's move type
  m = stage.EvaluateMovementVector(racer);
  // The same frame with factor 0.5 gives a step of 0.5, from 6 to 6.5.
  EXPECT_NEAR(racer.distance, 6.5f, kTol);
  EXPECT_EQ(m.MoveType, MoveType::unbalancedRun);
  EXPECT_EQ(racer.completed, 0);
}

TEST_F(StageScriptTest, ZeroForwardOrNegativeSpeedNeverMovesPastTheEnds) {
  StageScript& stage = Straight();
  stagetest::SetFrameTime(0.1f);
  FakeRacer still;
  still.distance = 3.0f;
  // Zero forward input must leave the distance as it was and return a zero step, even though the
  // frame time is not zero.
  still.forward = 0.0f;
  MovementData m = stage.EvaluateMovementVector(still);
  EXPECT_FLOAT_EQ(still.distance, 3.0f);
  ExpectNear(m.MoveDistance, {0, 0, 0}, 0.0f);
  EXPECT_EQ(still.completed, 0);

  FakeRacer back;
  back.distance = 0.2f;
  // The full step would be -0.5 and end at -0.3. The distance stops at 0, so the returned move is
  // only -0.2, and arriving at the start does not count as completing the stage.
  back.speed = -5.0f;
  m = stage.EvaluateMovementVector(back);
  EXPECT_FLOAT_EQ(back.distance, 0.0f);
  ExpectNear(m.MoveDistance, {0, 0, -0.2f});
  EXPECT_EQ(back.completed, 0);
}

TEST_F(StageScriptTest, ReachingTheEndCompletesTheStageOnlyWhenClampedToItsLength) {
  StageScript& stage = Straight();
  stagetest::SetFrameTime(0.1f);
  FakeRacer racer;
  racer.distance = stage.StageLength() - 0.05f;
  racer.speed = 0.1f;  // 0.01 per frame: not yet there
  stage.EvaluateMovementVector(racer);
  EXPECT_EQ(racer.completed, 0);
  racer.speed = 10.0f;
  stage.EvaluateMovementVector(racer);
  // Exact equality holds because the distance is clamped to the length itself and not merely
  // brought close to it.
  EXPECT_EQ(racer.distance, stage.StageLength());
  EXPECT_EQ(racer.completed, 1);
  // 0.04 short of the end, 1.0 this frame: the last 0.96 of travel, at 10 a second, lies past it.
  EXPECT_NEAR(racer.pastEnd, 0.096f, 1e-4f);
}

TEST_F(StageScriptTest, TheTimePastTheEndTellsSameFrameArrivalsApart) {
  StageScript& stage = Straight();
  stagetest::SetFrameTime(0.125f);
  struct Case {
    float shortOfEnd, speed, pastEnd;
  };
  // The time past the end is the frame time minus the time needed to get there. The first case
  // needs 0.5 / 8 = 0.0625 s of the 0.125 s frame, and the second needs 0.25 / 4, which is the
  // same.
  for (Case c : {Case{0.5f, 8.0f, 0.0625f},   // half the frame's travel left over
                 Case{0.25f, 4.0f, 0.0625f},  // slower and nearer: the same moment
                 Case{1.0f, 8.0f, 0.0f},      // reaches the end just with the frame
                 Case{0.0f, 2.0f, 0.125f}}) { // already standing there: the whole frame
    SCOPED_TRACE(c.shortOfEnd);
    FakeRacer racer;
    racer.distance = stage.StageLength() - c.shortOfEnd;
    racer.speed = c.speed;
    stage.EvaluateMovementVector(racer);
    // The time past the end has a meaning only once the stage is completed, so the test stops here
    // if it is not.
    ASSERT_EQ(racer.completed, 1);
    EXPECT_NEAR(racer.pastEnd, c.pastEnd, 1e-5f);
  }
}

TEST_F(StageScriptTest, RunningRacerTurnsTowardsALookAheadForty_FramesOfTravelAhead) {
  StageScript& stage = Straight();
  stagetest::SetFrameTime(0.05f);
  FakeRacer racer;
  racer.speed = 2.0f;  // 0.1 per frame, look-ahead 4 ahead
  racer.runReady = true;
  stage.EvaluateMovementVector(racer);
  EXPECT_EQ(racer.turns, 1);
  // The look-ahead counts from the distance after the step: 0.1 travelled plus 40 frames of 0.1
  // gives 4.1.
  ExpectNear(racer.lastTurn, {0, 0, 4.1f}, 1e-3f);
  racer.runReady = false;
  // A racer that is not ready to run still moves but is not turned, so the count stays at 1.
  stage.EvaluateMovementVector(racer);
  EXPECT_EQ(racer.turns, 1);
}

TEST_F(StageScriptTest, LinearTrackFacesAlongTheSegmentCurvedAlongTheTangent) {
  StageScript& bent = MakeStage(Scene(), {{0, 0, 0}, {0, 0, 4}, {3, 0, 8}});
  FakeRacer racer;
  // The first segment is 4 long and the second 5, so 4.5 lies on the bent one. Its direction is
  // (3, 0, 4) / 5 = (0.6, 0, 0.8).
  racer.distance = 4.5f;
  stagetest::SetFrameTime(0.1f);
  MovementData m = bent.EvaluateMovementVector(racer);
  ExpectNear(m.MoveDirection, Vec3(3, 0, 4).Normalized());

  StageScript& curved = MakeStage(Scene(), {{0, 0, 0}, {0, 0, 4}, {3, 0, 8}}, {}, engine::SplineType::CatmullRom);
  // The first call advanced this racer, so it is put back before it steps on the curved track.
  racer.distance = 4.5f;
  m = curved.EvaluateMovementVector(racer);
  // The tangent is taken at the distance the racer has after the step, which is where the returned
  // direction is measured too.
  ExpectNear(m.MoveDirection, curved.GetSplineResultForDistance(racer.distance).direction);
}

TEST_F(StageScriptTest, WithoutAutoDirectionMovesAlongTheTurnedMovementDirection) {
  StageScript& stage = MakeStage(Scene(), {{0, 0, 0}, {0, 0, 4}, {5, 0, 4}});  // bends right
  stage.autoGenerateDirection = false;
  // The vector is not of unit length, and that length is kept. After the turn it reads {2, 0, 0},
  // which is also the direction returned, and the half-second step comes to {1, 0, 0}.
  stage.movementDirection = {0, 0, 2};
  Vec3 position{1, 0, 1}, direction{1, 0, 0};  // placed heading right: forward turns to +x
  // Both arguments are read and written: they go in as the place and heading of the stage's start
  // and come back as those of its end.
  stage.SetPositionAndRotation(position, direction);
  ExpectNear(stage.movementDirection, {2, 0, 0});
  FakeRacer racer;
  racer.distance = 5.0f;  // on the bent segment, the direction still wins
  stagetest::SetFrameTime(0.5f);
  MovementData m = stage.EvaluateMovementVector(racer);
  ExpectNear(m.MoveDistance, {1, 0, 0});
  ExpectNear(m.MoveDirection, {2, 0, 0});
}

TEST_F(StageScriptTest, PlacingTurnsTrackObstacleAndCheckPointsAndReturnsTheEnd) {
  StageScript& stage = Straight();
  engine::GameObject& obstacle = Scene().CreateObject("obstacle", &stage.GetTransform());
  obstacle.GetTransform().SetLocalPosition({0, 1, 5});
  stage.obstacle = obstacle;
  engine::GameObject& point = Scene().CreateObject("decision", &stage.GetTransform());
  point.SetTag("AiDecisionPoint");
  point.GetTransform().SetLocalPosition({0, 0, 2});
  // The check point was added after MakeStage had built the stage, so Awake is run by hand. This
  // has to come after tagging and before placing, or the point would not be turned.
  stage.Awake();  // finds the check point

  Vec3 position{10, 2, 3}, direction{-1, 0, 0};  // heading left: a turn of -90 degrees
  stage.SetPositionAndRotation(position, direction);
  // The angle is reported within 0 to 360, so the turn of -90 reads as 270.
  EXPECT_NEAR(stage.Rotation.EulerAngles().y, 270.0f, 1e-3f);
  ExpectNear(stage.GetTransform().Position(), {10, 2, 3});
  // Track points are moved into the world: the end at z = 10 turns to x = -10, and adding {10, 2,
  // 3} gives {0, 2, 3}.
  ExpectNear(stage.Track().GetPoint(2).position, {0, 2, 3});
  ExpectNear(position, {0, 2, 3});
  ExpectNear(direction, {-1, 0, 0});
  // Children keep local coordinates, so they are turned without the stage's position being added.
  // Five ahead becomes five to the left, and the height of 1 stays.
  ExpectNear(obstacle.GetTransform().LocalPosition(), {-5, 1, 0});
  ExpectNear(point.GetTransform().LocalPosition(), {-2, 0, 0});
  EXPECT_NEAR(point.GetTransform().LocalEulerAngles().y, 270.0f, 1e-3f);
  // Distances along the track do not change with placing.
  EXPECT_NEAR(stage.GetPointArea(4.0f), 0, 0);
  EXPECT_NEAR(stage.StageLength(), 10.0f, 1e-3f);
}

TEST_F(StageScriptTest, HeightQueriesAndOffset) {
  StageScript& high = MakeStage(Scene(), {{0, 0, 0}, {0, 0, 4}});
  high.SetSplineYPositionOffset(3.0f);
  EXPECT_EQ(high.GetMinYPosition(), 0.0f);  // never above 0
  ExpectNear(high.Track().GetPoint(1).position, {0, 3, 4});
  StageScript& low = MakeStage(Scene(), {{0, 0, 0}, {0, 0, 4}, {0, -2.5f, 8}});
  EXPECT_FLOAT_EQ(low.GetMinYPosition(), -2.5f);
  EXPECT_EQ(low.GetCurrentAnimTime(), -2.0f);  // no obstacle animation
}

TEST_F(StageScriptTest, ReCalculateProjectsTheRacerOntoTheTrack) {
  StageScript& stage = Straight();
  // Without a racer there is nothing to project, and the result is the zero vector.
  EXPECT_EQ(stage.ReCalculateCurrentPosition(nullptr), Vec3::Zero());
  FakeRacer racer;
  // The racer stands 1.5 beside the track and 0.7 above it. Projection drops both offsets and
  // keeps the 6 along the track, which is written to the racer as its distance.
  racer.position = {1.5f, 0.7f, 6.0f};
  Vec3 p = stage.ReCalculateCurrentPosition(&racer);
  EXPECT_NEAR(racer.distance, 6.0f, 1e-3f);
  ExpectNear(p, {0, 0, 6}, 1e-3f);
}

TEST_F(StageScriptTest, CreationKeepsAuthoredCameraOnlyWithAStageCamera) {
  auto make = [&](bool withCamera) -> StageScript& {
    engine::GameObject& o = Create("stage");
    // The object stays inactive until its fields are filled in, so activation sees the authored
    // field of view and the camera.
    o.SetActive(false);
    StageScript& s = o.AddComponent<StageScript>();
    s.cameraData.fov = 40.0f;
    if (withCamera) s.stageCamera = Create("camera", &o.GetTransform());
    o.SetActive(true);
    return s;
  };
  StageScript& authored = make(true);
  EXPECT_FLOAT_EQ(authored.cameraData.fov, 40.0f);
  // The camera object serves only as a marker for authored data: the reference is cleared and the
  // object switched off once the stage is active.
  EXPECT_FALSE(authored.stageCamera);
  EXPECT_FALSE(authored.GetTransform().GetChild(0)->Owner().ActiveSelf());

  StageScript& plain = make(false);
  // Without a stage camera the authored 40 is replaced by the default, along with the offsets.
  EXPECT_FLOAT_EQ(plain.cameraData.fov, 65.0f);
  ExpectNear(plain.cameraData.positionOffset, {0, 2, -3});
  EXPECT_NEAR(plain.cameraData.rotationOffset.EulerAngles().x, 30.0f, 1e-3f);
}

}  // namespace

// Racers' steps must match the track's own answer at both ends of every step, frame after frame,
// while the track is edited in place, replaced, and racers are put elsewhere on it; and a racer
// that changes stages must not start its step from what it found on the other one.
TEST_F(StageScriptTest, EveryStepMatchesTheTrackWhileItIsEditedAndRacersJump) {
  StageScript& stage =
      MakeStage(Scene(), {{0, 0, 0}, {0, 0, 4}, {3, 1, 8}, {6, 0, 9}, {9, 0, 14}}, {}, engine::SplineType::CatmullRom);
  stagetest::SetFrameTime(1.0f / 60.0f);
  std::vector<FakeRacer> racers(40);
  for (size_t i = 0; i < racers.size(); ++i) {
    // Speeds run from 1 to 6.07, so the racers spread out along the track and sample it at
    // different places.
    racers[i].speed = 1.0f + 0.13f * static_cast<float>(i);
    racers[i].runReady = i % 2 == 0;
  }
  int checked = 0;
  for (int frame = 0; frame < 240; ++frame) {
    if (frame == 60) stage.SetSplineYPositionOffset(0.5f);
    // This edit goes straight to the track, past the stage's own methods, and the very next step
    // must already follow it.
    if (frame == 120) stage.Track().SetPointPosition(2, {4, 2, 8});
    if (frame == 150) {
      // The edit is made on a copy, so the stage's track changes only when SetTrack swaps in the
      // whole spline.
      engine::Spline replaced = stage.Track();
      replaced.SetPointPosition(1, {-1, 0, 4});
      stage.SetTrack(std::move(replaced));
    }
    if (frame == 180)
      for (size_t i = 0; i < racers.size(); i += 3) racers[i].distance = 0.5f * static_cast<float>(i);
    for (FakeRacer& r : racers) {
      float d0 = r.distance;
      // Speed and starting point have to be read before the step, because the step changes the
      // racer's distance and with it the segment that sets the speed.
      float v = stage.CalculateSpeedForActor(r);
      int turns = r.turns;
      Vec3 from = stage.GetSplineResultForDistance(d0).position;
      MovementData m = stage.EvaluateMovementVector(r);
      engine::SplineSample to = stage.GetSplineResultForDistance(r.distance);
      // Compared with == and no tolerance, so anything a stage remembers between frames must give
      // the same values as asking the track again.
      ASSERT_EQ(m.MoveDistance, to.position - from) << "frame " << frame << " from " << d0;
      ASSERT_EQ(m.MoveDirection, to.direction) << "frame " << frame;
      ASSERT_EQ(r.turns, turns + (r.runReady ? 1 : 0));
      if (r.runReady) {
        float dt = engine::Time::DeltaTime();
        // Forty frames ahead of the new distance, held to the end of the stage. At speed 1 that is
        // 40 / 60, about 0.67 ahead.
        float ahead = engine::Clamp(r.distance + dt * v * 40.0f, 0.0f, stage.StageLength());
        ASSERT_EQ(r.lastTurn, stage.GetSplineResultForDistance(ahead).position) << "frame " << frame;
      }
      ++checked;
    }
  }
  EXPECT_EQ(checked, 240 * 40);

  // The same distance on another stage's track: the other track's point, not the remembered one.
  StageScript& other = MakeStage(Scene(), {{5, 0, 0}, {5, 0, 4}, {8, 1, 8}}, {}, engine::SplineType::CatmullRom);
  FakeRacer& changer = racers[1];
  changer.distance = 2.0f;
  // This step leaves the racer with whatever was found on the first track. The step on the other
  // stage then starts at the same distance, where a reused position would give a wrong move.
  stage.EvaluateMovementVector(changer);
  float d0 = changer.distance;
  Vec3 from = other.GetSplineResultForDistance(d0).position;
  MovementData m = other.EvaluateMovementVector(changer);
  EXPECT_EQ(m.MoveDistance, other.GetSplineResultForDistance(changer.distance).position - from);
}
