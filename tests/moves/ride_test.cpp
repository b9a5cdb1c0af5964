// The rides on a racer with the game's own character animator: climbing and ladder entries and
// exits by root motion, the rope's hold, ramp playback, the zipline glide and the swing; every ride
// respawned during its entry and mid-ride, left during its entry, and released mid-ride; a
// model's hands on the swing's bar.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/animator/animator_controller_loader.h"
#include "engine/core/assets.h"
#include "characters/character_library.h"
#include "characters/character_model.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collision.h"
#include "engine/physics/sphere_collider.h"
#include "levels/physics_simulation.h"
#include "levels/stage_marker.h"
#include "levels/stage_tags.h"
#include "levels/swing_motion.h"
#include "levels/zipline_data.h"
#include "moves/ladder_anim.h"
#include "moves/ramp_anim.h"
#include "moves/rope_spawn.h"
#include "moves/swing_anim.h"
#include "moves/zipline_anim.h"
#include "race/race_fixture.h"

namespace racetest {
namespace {

using engine::Vec3;

/// A rope marker 10 into `stage`, hanging from 7 down to 2 above the track in quarter-size segments.
engine::GameObject& AddRopeMarker(engine::Scene& scene, StageScript& stage) {
  engine::GameObject& node = scene.CreateObject("Rope", &stage.GetTransform());
  node.GetTransform().SetLocalPosition({0, 0, 10});
  StageMarker& marker = node.AddComponent<StageMarker>();
  marker.type = Anims::RopeSpawn::kMarker;
  marker.values.push_back({"segmentScale", {0.25f}});
  scene.CreateObject("Rope Anchor", &node.GetTransform()).GetTransform().SetLocalPosition({0, 7, 0});
  scene.CreateObject("Rope End", &node.GetTransform()).GetTransform().SetLocalPosition({0, 2, 0});
  return node;
}

class RideTest : public SwitcherFixture {
 protected:
  static std::shared_ptr<const engine::AnimatorController> GameController() {
    static auto c = engine::LoadAnimatorController(engine::Assets::Path("animators/character.json")).controller;
    return c;
  }
  ActorControllerBase& GameRacer(std::vector<MoveAnimDefinition> anims) {
    RacerDefinition def;
    def.name = "AI";
    def.plain = true;
    def.characters.push_back({0, engine::Color::White(), 0.0f});
    ActorControllerBase& racer = BuildRacer(Scene(), def, anims, GameController());
    Step(2);
    return racer;
  }
  /// Drives the racer along its stage for `frames` frames.
  void Drive(ActorControllerBase& racer, int frames) {
    for (int i = 0; i < frames; ++i) {
      racer.Move(racer.CurrentStage()->EvaluateMovementVector(racer));
      Step(1);
    }
  }
};

TEST_F(RideTest, LadderEntryAndExitClipsCarryTheRacerThenItStandsOnThePath) {
  StageScript& ladder = StageTemplate(10, {Entry(0, 1, MoveType::run), Entry(1, 2, MoveType::ladder, 0.6f)}, 3);
  BuildLevel(StageTemplate(2), {&ladder}, StageTemplate(2));
  std::vector<MoveAnimDefinition> anims = DefaultMoveAnims();
  Def(anims, MoveType::ladder).startDuration = 0.5f;
  Def(anims, MoveType::ladder).endDuration = 0.7f;
  ActorControllerBase& racer = GameRacer(anims);
  auto* move = static_cast<Anims::LadderAnim*>(Switcher(racer).FindAnim(MoveType::ladder));
  float highest = 0.0f;
  bool climbed = false;
  for (int i = 0; i < 700 && !(climbed && Switcher(racer).currentMoveType == MoveType::run); ++i) {
    racer.Move(racer.CurrentStage()->EvaluateMovementVector(racer));
    Step(1);
    highest = std::max(highest, racer.GetTransform().Position().y);
    if (Switcher(racer).currentMoveType == MoveType::ladder) {
      climbed = true;
      // While the ladder is ready and driven, the clip carries nothing.
      if (move->isReady) {
        EXPECT_FALSE(move->rootMotion);
      }
    }
  }
  ASSERT_TRUE(climbed);
  // The step-on clip lifted the racer off the flat track; the step-off put it back on the path.
  EXPECT_GT(highest, 0.1f);
  Vec3 p = racer.GetTransform().Position();
  Vec3 onPath = racer.CurrentStage()->GetSplineResultForDistance(racer.CurrentDistanceInStage()).position;
  EXPECT_LT((p - onPath).Magnitude(), 0.05f);
}


// ---- Zipline and ramp.

class RideStageTest : public RideTest {
 protected:
  /// A level whose one obstacle stage is a ride stretch [1, 2) of `type` at speed 0 on a straight
  /// 3-point track of length 20, with a run stretch before and after.
  StageScript& RideStage(MoveType type) {
    StageScript& stage = StageTemplate(20, {Entry(0, 1, MoveType::run), Entry(1, 2, type, 0.0f), Entry(2, 3, MoveType::run)}, 4);
    return stage;
  }
  void AddZipline(StageScript& stage, Vec3 from, Vec3 to, float speed) {
    engine::GameObject& a = Scene().CreateObject("Zip Start", &stage.GetTransform());
    engine::GameObject& b = Scene().CreateObject("Zip Finish", &stage.GetTransform());
    a.GetTransform().SetLocalPosition(from);
    b.GetTransform().SetLocalPosition(to);
    auto& zip = stage.Owner().AddComponent<ZiplineData>();
    zip.startPosition = a;
    zip.finishPosition = b;
    zip.speed = speed;
    stage.ziplineData = zip;
  }
  void AddRamp(StageScript& stage, int points) {
    engine::GameObject& o = Scene().CreateObject("Ramp Recorder", &stage.GetTransform());
    o.GetTransform().SetLocalPosition({0, 1, 0});
    auto& sim = o.AddComponent<PhysicsSimulation>();
    for (int i = 0; i < points; ++i)
      sim.rampData->movePoints.emplace_back(Vec3{0, -0.05f * i, 6.6f + 0.08f * i},
                                            i + 1 == points ? PointState::finished : (i < points / 2 ? PointState::onRamp : PointState::onAir));
    stage.simulationData = sim;
  }
  /// Drives the racer until the switcher has `type` in charge (the ride is ready).
  void DriveInto(ActorControllerBase& racer, MoveType type) {
    for (int i = 0; i < 600 && Switcher(racer).currentMoveType != type; ++i) Drive(racer, 1);
    ASSERT_EQ(Switcher(racer).currentMoveType, type);
  }
};

TEST_F(RideStageTest, AZiplineTwentyUnitsLongAtSpeedFourGlidesForFiveSecondsHeldOrNot) {
  StageScript& stage = RideStage(MoveType::zipline);
  AddZipline(stage, {0, 2, 6.67f}, {0, 2, 26.67f}, 4.0f);
  BuildLevel(StageTemplate(2), {&stage}, StageTemplate(30));
  ActorControllerBase& racer = Racer(false, InstantAnims());
  Step(2);
  DriveInto(racer, MoveType::zipline);
  EXPECT_FLOAT_EQ(Anims::ZiplineAnim::GlideSeconds(*racer.CurrentStage()->GetZiplineData()), 5.0f);
  Vec3 start = racer.GetTransform().Position();
  // Not driven from here on: the ride carries the racer by itself.
  int frames = 0;
  auto* ride = Switcher(racer).FindAnim(MoveType::zipline);
  while (static_cast<Anims::ZiplineAnim*>(ride)->isReady && frames < 600 &&
         AnimatorOf(racer).GetBool(AV::OnZipline)) {
    Step(1);
    ++frames;
  }
  EXPECT_NEAR(frames, 300, 2) << "5 s at 60 frames per second";
  // The glide's first steps ran before `start` was taken, in the frames the ride became ready.
  EXPECT_NEAR((racer.GetTransform().Position() - start).Magnitude(), 20.0f, 0.2f);
  // After the landing the racer stands on the path past the zipline, and the stage runs again.
  Step(2);
  float d = racer.CurrentDistanceInStage();
  EXPECT_GT(d, 2 * 20.0f / 3);
  EXPECT_LT((racer.GetTransform().Position() - racer.CurrentStage()->GetSplineResultForDistance(d).position).Magnitude(), 1e-3f);
  Drive(racer, 3);
  EXPECT_EQ(Switcher(racer).currentMoveType, MoveType::run);
}

TEST_F(RideStageTest, AZiplineWithCoincidingAnchorsGoesStraightToItsEnd) {
  StageScript& stage = RideStage(MoveType::zipline);
  AddZipline(stage, {0, 2, 8}, {0, 2, 8}, 4.0f);
  BuildLevel(StageTemplate(2), {&stage}, StageTemplate(30));
  ActorControllerBase& racer = Racer(false, InstantAnims());
  Step(2);
  DriveInto(racer, MoveType::zipline);
  Step(2);
  EXPECT_FALSE(AnimatorOf(racer).GetBool(AV::OnZipline));
  Vec3 p = racer.GetTransform().Position();
  EXPECT_LT((p - racer.CurrentStage()->GetSplineResultForDistance(racer.CurrentDistanceInStage()).position).Magnitude(), 1e-3f);
}

TEST_F(RideStageTest, TheRampReplaysOneRecordedPointPerFrameAndSetsTheAnimatorFromEach) {
  StageScript& stage = RideStage(MoveType::ramp);
  AddRamp(stage, 90);
  BuildLevel(StageTemplate(2), {&stage}, StageTemplate(30));
  ActorControllerBase& racer = Racer(false, InstantAnims());
  Step(2);
  DriveInto(racer, MoveType::ramp);
  PhysicsSimulation& sim = *racer.CurrentStage()->GetSimulationData();
  Step(1);  // the first point, at once
  int frames = 1;
  bool sawRamp = false, sawAir = false;
  Vec3 last;
  while (AnimatorOf(racer).GetBool(AV::OnRamp) || AnimatorOf(racer).GetBool(AV::IsFalling)) {
    sawRamp |= AnimatorOf(racer).GetBool(AV::OnRamp);
    sawAir |= AnimatorOf(racer).GetBool(AV::IsFalling);
    last = racer.GetTransform().Position();
    Step(1);
    if (++frames > 200) break;
  }
  EXPECT_TRUE(sawRamp);
  EXPECT_TRUE(sawAir);
  EXPECT_NEAR(frames, 90, 2) << "90 points at 60 frames per second take 1.5 s";
  Vec3 second_last = sim.GetTransform().TransformPoint(sim.GetRampData().movePoints[88].point);
  EXPECT_LT((last - second_last).Magnitude(), 0.2f);
  Step(2);
  EXPECT_LT((racer.GetTransform().Position() -
             racer.CurrentStage()->GetSplineResultForDistance(racer.CurrentDistanceInStage()).position).Magnitude(), 1e-3f);
}

TEST_F(RideStageTest, ARespawnMidGlideLeavesTheRacerAtTheRespawnPoint) {
  StageScript& stage = RideStage(MoveType::zipline);
  AddZipline(stage, {0, 2, 6.67f}, {0, 2, 26.67f}, 4.0f);
  BuildLevel(StageTemplate(2), {&stage}, StageTemplate(30));
  ActorControllerBase& racer = Racer(false, InstantAnims());
  Step(2);
  DriveInto(racer, MoveType::zipline);
  Step(30);
  racer.Fail({0, 0, 0});
  racer.Respawn();
  Vec3 at = racer.GetTransform().Position();
  Step(60);
  EXPECT_LT((racer.GetTransform().Position() - at).Magnitude(), 1e-4f) << "the glide stopped with the respawn";
  EXPECT_EQ(Switcher(racer).currentMoveType, MoveType::run);
}

// ---- A ride interrupted: respawned, left during its entry, released.

struct RideCase {
  MoveType type;
  bool duringEntry;  // interrupted while its entry still plays, else well into the ride
};

std::string CaseName(const ::testing::TestParamInfo<RideCase>& info) {
  return std::string(MoveTypeName(info.param.type)) + (info.param.duringEntry ? "DuringItsEntry" : "MidRide");
}

/// A level whose one obstacle stage has a ride stretch [1, 2) of the given move, with the
/// zipline, recording or rope the ride needs: carried rides at speed 0, the others at 0.5.
class RideLevelTest : public RideStageTest {
 protected:
  static bool Carried(MoveType type) { return type == MoveType::ramp || type == MoveType::zipline; }
  void BuildRideLevel(MoveType type) {
    StageScript& stage = StageTemplate(
        20, {Entry(0, 1, MoveType::run), Entry(1, 2, type, Carried(type) ? 0.0f : 0.5f), Entry(2, 3, MoveType::run)}, 4);
    // A 10-unit zipline (2.5 s) and a 90-point slide (1.5 s), both landing past the stretch.
    if (type == MoveType::zipline) AddZipline(stage, {0, 2, 6.67f}, {0, 2, 16.67f}, 4.0f);
    if (type == MoveType::ramp) AddRamp(stage, 90);
    if (type == MoveType::rope) {
      AddRopeMarker(Scene(), stage);
      Anims::RopeSpawn::AttachAll(stage.Owner());
    }
    BuildLevel(StageTemplate(2), {&stage}, StageTemplate(30));
  }
  /// Drives the racer until the ride has taken over (its entry started, not necessarily ended).
  Anims::AnimationBase& DriveUntilTheRideTakesOver(ActorControllerBase& racer, MoveType type) {
    Anims::AnimationBase* ride = Switcher(racer).FindAnim(type);
    for (int i = 0; i < 600 && Switcher(racer).currentAnim.Get() != ride; ++i) Drive(racer, 1);
    EXPECT_EQ(Switcher(racer).currentAnim.Get(), ride);
    return *ride;
  }
};

class RideRespawnTest : public RideLevelTest, public ::testing::WithParamInterface<RideCase> {};
class RideHandOverTest : public RideLevelTest, public ::testing::WithParamInterface<MoveType> {};

TEST_P(RideRespawnTest, ARespawnStopsTheRideAndNothingOfItMovesTheRacerAfterwards) {
  const RideCase c = GetParam();
  BuildRideLevel(c.type);
  ActorControllerBase& racer = GameRacer(DefaultMoveAnims());  // entries of 0.2 s, exits of 0.1 s
  Anims::AnimationBase& ride = DriveUntilTheRideTakesOver(racer, c.type);
  if (c.duringEntry) {
    Drive(racer, 3);
    ASSERT_FALSE(ride.isReady) << "still in its entry";
  } else {
    DriveInto(racer, c.type);
    Drive(racer, 30);
  }
  Anims::RopeSpawn* rope = racer.CurrentStage()->GetComponentInChildren<Anims::RopeSpawn>();
  if (rope) {
    ASSERT_NE(rope->Holder(), nullptr) << "the rider holds the rope";
  }
  racer.Fail({0, 0, 0});
  racer.Respawn();
  Vec3 at = racer.GetTransform().Position();
  // Past the entry's end, a whole replay or glide, and the knock-down's own respawn.
  StepSeconds(1.5f);
  EXPECT_LT((racer.GetTransform().Position() - at).Magnitude(), 1e-4f);
  EXPECT_EQ(Switcher(racer).currentMoveType, MoveType::run);
  EXPECT_FALSE(ride.isReady);
  EXPECT_FALSE(AnimatorOf(racer).GetBool(AV::OnZipline));
  EXPECT_FALSE(AnimatorOf(racer).GetBool(AV::OnRamp));
  if (rope) {
    EXPECT_EQ(rope->Holder(), nullptr) << "the rope was let go";
  }
  if (engine::Rigidbody* body = racer.GetComponent<engine::Rigidbody>()) {
    EXPECT_TRUE(body->IsKinematic());
  }
  // It runs the stage again from its start, into the ride once more.
  DriveUntilTheRideTakesOver(racer, c.type);
  DriveInto(racer, c.type);
}

TEST_P(RideHandOverTest, LeftDuringItsEntryTheRideNeverFinishesItsEntryLater) {
  const MoveType type = GetParam();
  BuildRideLevel(type);
  ActorControllerBase& racer = GameRacer(DefaultMoveAnims());
  Anims::AnimationBase& ride = DriveUntilTheRideTakesOver(racer, type);
  Drive(racer, 3);
  ASSERT_FALSE(ride.isReady);
  ride.EndAnim(true);  // handed on before the entry (0.2 s) ended
  StepSeconds(0.4f);  // the exit (0.1 s) and a pull back to the path (0.2 s)
  Vec3 at = racer.GetTransform().Position();
  StepSeconds(1.0f);
  EXPECT_FALSE(ride.isReady) << "the entry's own end must not make a left ride ready";
  EXPECT_LT((racer.GetTransform().Position() - at).Magnitude(), 1e-4f) << "no late snap, glide or replay";
  if (auto* rope = racer.CurrentStage()->GetComponentInChildren<Anims::RopeSpawn>()) {
    EXPECT_EQ(rope->Holder(), nullptr);
  }
}

TEST_P(RideHandOverTest, ReleasedMidRideACarriedRideArrivesAndAnyOtherWaitsForTheFinger) {
  const MoveType type = GetParam();
  BuildRideLevel(type);
  ActorControllerBase& racer = GameRacer(DefaultMoveAnims());
  DriveInto(racer, type);
  Drive(racer, 10);
  racer.StopActor();  // the finger is lifted: stopping frames from here on, none driven
  float d = racer.CurrentDistanceInStage();
  Vec3 at = racer.GetTransform().Position();
  const float rideEnd = 2 * 20.0f / 3;
  if (Carried(type)) {
    StepSeconds(3.0f);  // the glide or the replay, and the landing
    EXPECT_GT(racer.CurrentDistanceInStage(), rideEnd) << "carried past the ride stretch";
    Vec3 onPath = racer.CurrentStage()->GetSplineResultForDistance(racer.CurrentDistanceInStage()).position;
    EXPECT_LT((racer.GetTransform().Position() - onPath).Magnitude(), 1e-3f);
  } else {
    StepSeconds(1.0f);
    EXPECT_EQ(racer.CurrentDistanceInStage(), d);
    EXPECT_LT((racer.GetTransform().Position() - at).Magnitude(), 1e-4f) << "it waits on the ride";
    EXPECT_EQ(Switcher(racer).currentMoveType, type);
    EXPECT_TRUE(Switcher(racer).FindAnim(type)->isReady);
    EXPECT_EQ(Param(racer, AV::Forward), 0.0f);
  }
  // Held again, it goes on to the run after the stretch.
  for (int i = 0; i < 900 && Switcher(racer).currentMoveType != MoveType::run; ++i) Drive(racer, 1);
  EXPECT_EQ(Switcher(racer).currentMoveType, MoveType::run);
  EXPECT_GT(racer.CurrentDistanceInStage(), rideEnd - 0.05f) << "put back on the path where the stretch ends";
}

INSTANTIATE_TEST_SUITE_P(Rides, RideRespawnTest,
                         ::testing::Values(RideCase{MoveType::climbForward, true}, RideCase{MoveType::climbForward, false},
                                           RideCase{MoveType::climbUp, true}, RideCase{MoveType::climbUp, false},
                                           RideCase{MoveType::ladder, true}, RideCase{MoveType::ladder, false},
                                           RideCase{MoveType::rope, true}, RideCase{MoveType::rope, false},
                                           RideCase{MoveType::ramp, true}, RideCase{MoveType::ramp, false},
                                           RideCase{MoveType::zipline, true}, RideCase{MoveType::zipline, false}),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Rides, RideHandOverTest,
                         ::testing::Values(MoveType::climbForward, MoveType::climbUp, MoveType::ladder, MoveType::rope,
                                           MoveType::ramp, MoveType::zipline),
                         [](const ::testing::TestParamInfo<MoveType>& info) { return std::string(MoveTypeName(info.param)); });

// ---- Rope.

class RopeTest : public RaceFixture {
 protected:
  Anims::RopeSpawn& Rope(float length, float scale) {
    engine::GameObject& root = Create("rope");
    engine::GameObject& anchor = Scene().CreateObject("Rope Anchor", &root.GetTransform());
    engine::GameObject& end = Scene().CreateObject("Rope End", &root.GetTransform());
    anchor.GetTransform().SetPosition({0, 12, 0});
    end.GetTransform().SetPosition({0, 12 - length, 0});
    auto& rope = root.AddComponent<Anims::RopeSpawn>();
    rope.startPosition = anchor;
    rope.ropeFinishPosition = end;
    rope.segmentScale = scale;
    Step(1);  // built before its first frame
    return rope;
  }
};

TEST_F(RopeTest, TenUnitsAtScaleOneHalfHangElevenSegmentsOneUnitApartFromAKinematicAnchor) {
  Anims::RopeSpawn& rope = Rope(10, 0.5f);
  EXPECT_FLOAT_EQ(rope.ropeDistance, 5.0f);
  ASSERT_EQ(rope.rigids.size(), 11u);
  EXPECT_TRUE(rope.rigids[0]->IsKinematic());
  for (size_t i = 1; i < rope.rigids.size(); ++i) {
    EXPECT_FALSE(rope.rigids[i]->IsKinematic());
    EXPECT_FALSE(rope.rigids[i]->UseGravity()) << "the rope brings its own gravity";
    EXPECT_EQ(rope.rigids[i]->GetComponent<engine::CharacterJoint>()->ConnectedBody(), rope.rigids[i - 1].Get());
  }
  EXPECT_NEAR(rope.rigids.back()->GetTransform().Position().y, 2.0f, 0.3f);
}

TEST_F(RopeTest, TheLowerSegmentsSwingMoreFreely) {
  struct Case {
    int count, first;
  };
  for (Case c : {Case{30, 23}, Case{20, 14}, Case{10, 7}}) EXPECT_EQ(Anims::RopeSpawn::FirstFreeSegment(c.count), c.first) << c.count;
  Anims::RopeSpawn& rope = Rope(10, 0.5f);  // 11 segments: from 7 on
  EXPECT_FLOAT_EQ(rope.rigids[6]->Drag(), rope.segmentDrag);
  EXPECT_FLOAT_EQ(rope.rigids[7]->Drag(), rope.segmentDrag - 0.025f * 7);
  EXPECT_FLOAT_EQ(rope.rigids[10]->Drag(), rope.segmentDrag - 0.025f * 10);
}

TEST_F(RopeTest, TheSidewaysPushRepeatsEveryFifteenSecondsAndTheHeldEndFollowsTheHands) {
  Anims::RopeSpawn& rope = Rope(6, 0.25f);
  float first = rope.forceTime;
  StepSeconds(15.5f);
  EXPECT_NEAR(rope.forceTime - first, 15.0f, 0.1f);
  engine::GameObject& hands = Create("hands");
  hands.GetTransform().SetPosition({3, 8, 0});
  rope.Hold(hands.GetTransform(), false);
  StepSeconds(0.5f);
  EXPECT_TRUE(rope.rigids.back()->IsKinematic());
  EXPECT_LT((rope.rigids.back()->GetTransform().Position() - Vec3{3, 8 - 0.25f, 0}).Magnitude(), 0.05f);
  rope.Release(hands.GetTransform());
  Step(2);
  EXPECT_FALSE(rope.rigids.back()->IsKinematic());
  EXPECT_EQ(rope.Holder(), nullptr);
}

TEST_F(RopeTest, APlacedStageBuildsItsRopeFromItsOwnAnchorAndHidesItsOwnPreview) {
  StageScript& stage = StageTemplate(20);
  engine::GameObject& node = AddRopeMarker(Scene(), stage);
  Scene().CreateObject("Rope Preview", &node.GetTransform());
  Anims::RopeSpawn::AttachAll(stage.Owner());
  // A first stage in front, so the rope's stage is placed away from where its template stands.
  LevelManager& levels = BuildLevel(StageTemplate(15), {&stage}, StageTemplate(5));
  Step(2);
  StageScript* placed = levels.GetStage(1);
  auto* rope = placed->GetComponentInChildren<Anims::RopeSpawn>();
  ASSERT_NE(rope, nullptr);
  ASSERT_FALSE(rope->rigids.empty());
  Vec3 anchor = placed->GetTransform().Position() + Vec3{0, 7, 10};
  EXPECT_LT((rope->rigids[0]->GetTransform().Position() - anchor).Magnitude(), 1e-3f);
  EXPECT_FALSE(rope->preview->ActiveSelf());
  EXPECT_TRUE(stage.Owner().GetTransform().Find("Rope/Rope Preview")->Owner().ActiveSelf()) << "the template keeps its own";
}

// ---- A rope that nobody is near.

class RopeRestTest : public RideStageTest {
 protected:
  /// Start, a 40-unit run, the rope stage (a rope stretch [1, 2) of its 20 units, the rope 7 to
  /// 2 above the track at 10 into the stage) and the finish.
  Anims::RopeSpawn& BuildFarRope() {
    StageScript& rope = StageTemplate(20, {Entry(0, 1, MoveType::run), Entry(1, 2, MoveType::rope, 0.5f), Entry(2, 3, MoveType::run)}, 4);
    AddRopeMarker(Scene(), rope);
    Anims::RopeSpawn::AttachAll(rope.Owner());
    LevelManager& levels = BuildLevel(StageTemplate(2), {&StageTemplate(40), &rope}, StageTemplate(30));
    Step(2);
    auto* placed = levels.GetStage(2)->GetComponentInChildren<Anims::RopeSpawn>();
    EXPECT_NE(placed, nullptr);
    return *placed;
  }
  static std::vector<Vec3> Pose(const Anims::RopeSpawn& rope) {
    std::vector<Vec3> pose;
    for (const auto& segment : rope.rigids) pose.push_back(segment->GetTransform().Position());
    return pose;
  }
  static float Moved(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    float most = 0.0f;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) most = std::max(most, (a[i] - b[i]).Magnitude());
    return most;
  }
  /// Steps until the rope rests, at most `seconds`.
  void StepUntilItRests(Anims::RopeSpawn& rope, float seconds) {
    for (float t = 0.0f; t < seconds && !rope.Resting(); t += 1.0f / 60) Step(1);
  }
};

TEST_F(RopeRestTest, ARopeNobodyIsNearRestsHangingAndWakesAsItHangsBeforeARacerTakesHold) {
  Anims::RopeSpawn& rope = BuildFarRope();
  ActorControllerBase& racer = GameRacer(DefaultMoveAnims());
  // The racer waits at the start, 42 units before the rope's stage: the rope, built hanging
  // straight down from its anchor, rests at once and stays as it is.
  StepUntilItRests(rope, 0.5f);
  ASSERT_TRUE(rope.Resting());
  std::vector<Vec3> rest = Pose(rope);
  Vec3 anchor = rest.front();
  for (const Vec3& p : rest) {
    EXPECT_LT(std::hypot(p.x - anchor.x, p.z - anchor.z), 0.02f) << "hangs straight";
  }
  EXPECT_NEAR(rest.back().y, anchor.y - 5.0f, 0.15f);
  StepSeconds(3.0f);
  EXPECT_TRUE(rope.Resting());
  EXPECT_EQ(Moved(rest, Pose(rope)), 0.0f);

  // Running up to it: the rope wakes once the racer is within reach along the path, in the
  // pose it rested in, while the racer is still on the run before the rope's stage.
  for (int i = 0; i < 1200 && rope.Resting(); ++i) Drive(racer, 1);
  ASSERT_FALSE(rope.Resting());
  EXPECT_EQ(racer.CurrentStageIndex, 1);
  EXPECT_GT(racer.CurrentDistanceInStage(), 40.0f - Anims::RopeSpawn::kWakeDistance - 0.2f);
  EXPECT_LT(racer.CurrentDistanceInStage(), 40.0f - Anims::RopeSpawn::kWakeDistance + 0.2f);
  EXPECT_LT(Moved(rest, Pose(rope)), 0.03f) << "woken as it hung (its push has had one step)";
  // It is pushed and sways as soon as it is awake.
  StepSeconds(1.0f);
  EXPECT_GT(rope.rigids.back()->GetTransform().Position().x - anchor.x, 0.02f);

  // The ride: the racer takes hold and the rope's end follows its hands.
  DriveInto(racer, MoveType::rope);
  Drive(racer, 30);
  ASSERT_NE(rope.Holder(), nullptr);
  EXPECT_FALSE(rope.Resting());
  EXPECT_LT((rope.rigids.back()->GetTransform().Position() - (rope.Holder()->Position() - Vec3{0, rope.segmentScale, 0})).Magnitude(), 0.1f);

  // Once the racer has left the rope's stage behind, the rope calms down and rests again.
  for (int i = 0; i < 1200 && racer.CurrentStageIndex < 3; ++i) Drive(racer, 1);
  ASSERT_EQ(racer.CurrentStageIndex, 3);
  EXPECT_EQ(rope.Holder(), nullptr);
  StepUntilItRests(rope, 20.0f);
  EXPECT_TRUE(rope.Resting());
}

// ---- Swing.

class SwingTest : public RideTest {
 protected:
  void SetUp() override {
    StageScript& stage = StageTemplate(20, {Entry(0, 1, MoveType::swing, 0.0f), Entry(1, 2, MoveType::run)}, 3);
    BuildLevel(stage, {}, StageTemplate(10));
    racer_ = &Racer(false, InstantAnims());
    Step(2);
    Drive(*racer_, 3);  // the stage asks for the swing; it takes over at once
    swing_ = static_cast<Anims::SwingAnim*>(Switcher(*racer_).FindAnim(MoveType::swing));
    ASSERT_EQ(Switcher(*racer_).currentAnim.Get(), swing_);
    bar_ = &Create("Bar");
    bar_->SetTag(std::string(Tags::Swing));
    bar_->GetTransform().SetPosition({0, 3, 2});
  }
  static engine::Collision Touch(engine::GameObject& other) {
    engine::Collision c;
    c.gameObject = &other;
    return c;
  }
  ActorControllerBase* racer_ = nullptr;
  Anims::SwingAnim* swing_ = nullptr;
  engine::GameObject* bar_ = nullptr;
};

TEST_F(SwingTest, ATapBeforeTheSwingIsReadyDoesNothing) {
  swing_->isReady = false;
  swing_->Jump();
  EXPECT_EQ(swing_->swingState, Anims::SwingState::Waiting);
  swing_->isReady = true;
  swing_->Jump();
  EXPECT_EQ(swing_->swingState, Anims::SwingState::Jumping);
}

TEST_F(SwingTest, ACaughtSwingIsFollowedAndItsAngleTimesTheHangingPose) {
  swing_->Jump();
  Step(3);
  swing_->OnCollisionEnter(Touch(*bar_));
  EXPECT_EQ(swing_->swingState, Anims::SwingState::OnSwing);
  EXPECT_EQ(swing_->ActiveSwing(), bar_);
  bar_->GetTransform().SetPosition({0, 3.5f, 3});
  Step(1);
  Vec3 root = racer_->GetTransform().Position();
  EXPECT_NEAR(root.z, 3.0f - swing_->actorPositionOffset.z, 1e-4f);
  EXPECT_NEAR(root.y, 3.5f - swing_->actorPositionOffset.y, 1e-4f) << "a capsule model hangs by the authored offset";
  EXPECT_FLOAT_EQ(Anims::SwingAnim::LoopTime(0.0f), 0.7f);
  EXPECT_FLOAT_EQ(Anims::SwingAnim::LoopTime(1.0f), 1.0f);
  EXPECT_FLOAT_EQ(Anims::SwingAnim::Remap(0.5f, 0, 1, 10, 20), 15.0f);
}

TEST_F(SwingTest, ALandingCountsOnlyNearTheTakeOffHeight) {
  engine::GameObject& ground = Create("Deck");
  ground.SetTag(std::string(Tags::Ground));
  struct Case {
    float drop;
    bool lands;
  };
  for (Case c : {Case{0.4f, true}, Case{0.6f, false}}) {
    SCOPED_TRACE(c.drop);
    swing_->StartAnim();
    Step(1);
    swing_->Jump();
    Step(3);
    swing_->OnCollisionEnter(Touch(*bar_));
    ASSERT_EQ(swing_->swingState, Anims::SwingState::OnSwing);
    swing_->Jump();  // let go
    ASSERT_EQ(swing_->swingState, Anims::SwingState::Falling);
    racer_->GetTransform().SetPosition({0, swing_->SafePosition() - c.drop, 10});
    swing_->OnCollisionEnter(Touch(ground));
    EXPECT_EQ(swing_->swingState == Anims::SwingState::Grounded, c.lands);
    if (c.lands) {
      Step(2);
      EXPECT_EQ(Switcher(*racer_).currentMoveType, MoveType::run) << "a landing hands back to the run";
      EXPECT_TRUE(racer_->IsActive);
      return;
    }
  }
}

TEST_F(SwingTest, AJumpThatDropsBelowItsTakeOffHeightFailsTheRacerWithoutARagdoll) {
  swing_->Jump();
  Step(5);  // the body took the jump at its first physics step
  Vec3 p = racer_->GetTransform().Position();
  racer_->GetTransform().SetPosition({p.x, swing_->SafePosition() - 0.5f, p.z});
  Step(1);
  EXPECT_EQ(swing_->swingState, Anims::SwingState::Falling);
  EXPECT_FALSE(racer_->IsActive);
  EXPECT_FALSE(Switcher(*racer_).isRagdollActive);
  // Touching a deck at take-off height on the way down is no landing for a racer that failed.
  engine::GameObject& deck = Create("Deck");
  deck.SetTag(std::string(Tags::Ground));
  racer_->GetTransform().SetPosition({p.x, swing_->SafePosition(), p.z});
  swing_->OnCollisionEnter(Touch(deck));
  EXPECT_NE(swing_->swingState, Anims::SwingState::Grounded);
  Step(2);
  EXPECT_EQ(Switcher(*racer_).currentMoveType, MoveType::swing) << "a failed racer is not handed to the run";
  StepSeconds(0.7f);
  EXPECT_EQ(swing_->swingState, Anims::SwingState::Waiting);
  EXPECT_FALSE(swing_->isReady);
}

TEST_F(SwingTest, InFlightAJumpMeetingNoBarDropsIntoTheGapAndOneMeetingTheBarCatchesIt) {
  // The swing stage's layout under real physics: the racer at the take-off edge, the far deck
  // 7 m on (a "Ground" box), and a bar either where the jump's arc passes or far out of reach
  // (the swing at the far end of its arc: a mistimed tap).
  engine::GameObject& far = Create("Far Deck");
  far.SetTag(std::string(Tags::Ground));
  far.GetTransform().SetPosition({0, -0.3f, 10});
  far.AddComponent<engine::BoxCollider>().SetSize({4, 0.6f, 6});
  engine::GameObject& bar = Create("Swing Bar");
  bar.SetTag(std::string(Tags::Swing));
  bar.AddComponent<engine::SphereCollider>().SetRadius(0.15f);
  struct Case {
    const char* name;
    Vec3 bar;
    bool caught;
  };
  for (Case c : {Case{"timed: the bar in the arc", {0, 2.8f, 2.1f}, true},
                 Case{"mistimed: the bar far out", {0, 3.2f, 12.7f}, false}}) {
    SCOPED_TRACE(c.name);
    swing_->StartAnim();
    racer_->GetTransform().SetPosition({0, 0, 0});
    bar.GetTransform().SetPosition(c.bar);
    Step(1);
    ASSERT_TRUE(racer_->IsActive);
    swing_->Jump();
    float farthest = 0.0f, lowest = 0.0f;
    bool landed = false;
    // Until the catch, or on from the miss for as long as the failed racer falls before its
    // respawn (which comes 1 s after the knock-down).
    int after = 0;
    for (int i = 0; i < 150 && swing_->swingState != Anims::SwingState::OnSwing && after < 50; ++i) {
      Step(1);
      Vec3 at = racer_->GetTransform().Position();
      farthest = std::max(farthest, at.z);
      lowest = std::min(lowest, at.y);
      landed = landed || swing_->swingState == Anims::SwingState::Grounded;
      if (swing_->Failed()) ++after;
    }
    EXPECT_FALSE(landed);
    if (c.caught) {
      EXPECT_EQ(swing_->swingState, Anims::SwingState::OnSwing);
      EXPECT_TRUE(racer_->IsActive);
      continue;
    }
    ASSERT_TRUE(swing_->Failed()) << "the missed jump failed the racer";
    EXPECT_FALSE(racer_->IsActive);
    EXPECT_LT(farthest, 6.0f) << "the flight stops well short of the far deck";
    EXPECT_LT(lowest, -1.0f) << "the racer falls on into the gap";
    EXPECT_EQ(Switcher(*racer_).currentMoveType, MoveType::swing);
  }
}

/// A swing held at one place of its arc, for the hanging pose to follow.
class HeldSwing : public engine::Component, public SwingMotion {
 public:
  float position = 0.0f;
  float GetSwingPosition() const override { return position; }
};

TEST_F(RideTest, AModelHangsWithItsHandsOnTheBarAtEveryPlaceOfTheArc) {
  // A model with hands, posed by the game's animator: the hanging pose follows the swing's arc,
  // and wherever that puts the hands (above, ahead of or behind the root) they hold the bar.
  StageScript& stage = StageTemplate(20, {Entry(0, 1, MoveType::swing, 0.0f), Entry(1, 2, MoveType::run)}, 3);
  BuildLevel(stage, {}, StageTemplate(10));
  static CharacterLibrary library = CharacterLibrary::Load(engine::Assets::Path("characters"));
  RacerDefinition def;
  def.name = "AI";
  def.plain = true;
  def.characters.push_back({0, engine::Color::White(), 0.0f});
  ActorControllerBase& racer = BuildRacer(Scene(), def, InstantAnims(), GameController(), nullptr, &library);
  Step(2);
  Drive(racer, 3);
  auto* swing = static_cast<Anims::SwingAnim*>(Switcher(racer).FindAnim(MoveType::swing));
  ASSERT_EQ(Switcher(racer).currentAnim.Get(), swing);
  CharacterModel* model = swing->GetComponent<CharacterModel>();
  ASSERT_NE(model, nullptr);
  engine::GameObject& frame = Create("Swing");
  HeldSwing& arc = frame.AddComponent<HeldSwing>();
  engine::GameObject& bar = Scene().CreateObject("Bar", &frame.GetTransform());
  bar.SetTag(std::string(Tags::Swing));
  bar.GetTransform().SetPosition({0, 3, 2});
  swing->Jump();
  Step(3);
  engine::Collision touch;
  touch.gameObject = &bar;
  swing->OnCollisionEnter(touch);
  ASSERT_EQ(swing->swingState, Anims::SwingState::OnSwing);
  StepSeconds(1.3f);  // the loop pose follows the arc from 1.2 s after the catch
  for (float at : {0.0f, 0.5f, 1.0f}) {
    SCOPED_TRACE(at);
    arc.position = at;
    StepSeconds(0.6f);
    Vec3 hands = (model->Joint(CharacterJoint::HandLeft)->Position() + model->Joint(CharacterJoint::HandRight)->Position()) * 0.5f;
    EXPECT_LT((hands - bar.GetTransform().Position()).Magnitude(), 0.05f);
  }
}

}  // namespace
}  // namespace racetest
