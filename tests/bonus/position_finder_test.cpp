// The bonus level as its driver plays it: a small built bonus level (start, two bonus stages with
// a gathering point each, the bonus finish with the last one), the built-in crowd of ten, and the
// race manager paying for the survivors. Zones are entered through the racers' zone handler;
// knock-outs go through the racer's own knock-down, as an obstacle's contact does.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "bonus/actor_collision.h"
#include "bonus/bonus_level_characters_controller.h"
#include "bonus/bonus_level_scene.h"
#include "bonus/position_finder.h"
#include "characters/animator_vocabulary.h"
#include "core/firebase_controller.h"
#include "core/game_manager.h"
#include "core/season_manager.h"
#include "engine/animator/animator.h"
#include "engine/store/key_value_store.h"
#include "levels/level_manager.h"
#include "levels/stage_script.h"
#include "levels/stage_tags.h"
#include "race/actor_controller_base.h"
#include "race/anim_controller.h"
#include "race/character_base.h"
#include "race/game_play_manager.h"
#include "race/race_events.h"
#include "race/touch_manager.h"
#include "support/scene_test.h"
#include "support/stage_builders.h"
#include "util/basic_coroutine_handler.h"

namespace {

using State = BonucActor::ActorState;
namespace AV = AnimatorVocabulary;

// Builds the level from code and drives it frame by frame. Tests act through Hold, Release, Zone
// and KnockOut, then read the state that PositionFinder keeps per racer, or the payouts and
// section lines recorded by the two subscriptions.
class BonusLevelTest : public testsupport::SceneTest {
 protected:
  void SetUp() override {
    AddPhysicsWorld();
    // Preferences live in memory, so gold and progress start fresh for each test and nothing is
    // written to disk.
    engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
    FirebaseController::RestoreInitialValues();
    SeasonManager::Instance().RestartBonusLevel = true;  // the bonus level is due
    Create("handler").AddComponent<ToolScripts::BasicCoroutineHandler>();
    game_ = &Create("game").AddComponent<GameManager>();
    race_ = &Create("race").AddComponent<GamePlayManager>();
    touch_ = &Create("touch").AddComponent<ToolScripts::TouchManager>();
    levels_ = &Create("levels").AddComponent<LevelManager>();
    levels_->templates.startStage = &testsupport::StraightStageTemplate(Scene(), 4.0f);
    levels_->templates.bonusStages.emplace_back(&WithGatheringPoint(testsupport::StraightStageTemplate(Scene(), 20.0f), 2.0f));
    levels_->templates.bonusFinalStage = &WithGatheringPoint(testsupport::StraightStageTemplate(Scene(), 10.0f), 3.0f);
    RacerSceneDefinition racers;
    racers.anims = DefaultMoveAnims();
    // With both durations at zero, no start or end time of a move enters the frame counts and
    // delays measured below.
    for (MoveAnimDefinition& a : racers.anims) a.startDuration = a.endDuration = 0.0f;
    controller_ = &BuildBonusLevel(Scene(), DefaultBonusCrowd(), racers, AV::BuildMinimalController());
    // Both subscriptions are made before the level is initialised, so the line for section 0 is
    // recorded as well. The vectors keep arrival order, which lets a test check that a payout came
    // exactly once.
    results_ = race_->onBonusLevelCompleted.Subscribe([this](int n) { reported_.push_back(n); });
    sections_ = RaceEvents::OnBonusSection.Subscribe([this](const BonusSection& s) { sectionLines_.push_back(s); });
    Step(1);
    race_->InitializeLevel(0, nullptr);
    Step(1);  // the racers are reset and counted as up at the end of the frame
    race_->StartGame();
  }
  void TearDown() override {
    // The season manager is shared by the whole process; left set, the flag would carry over into
    // the next test.
    SeasonManager::Instance().RestartBonusLevel = false;
    SceneTest::TearDown();
  }

  // Hangs a gathering point on the stage at local z and registers it with the stage. It returns
  // the same stage, so the call can wrap a template where the template is assigned.
  StageScript& WithGatheringPoint(StageScript& stage, float z) {
    engine::GameObject& point = Create("Gathering Point", &stage.GetTransform());
    point.GetTransform().SetLocalPosition({0.0f, 0.0f, z});
    stage.positionFinders.emplace_back(&point);
    return stage;
  }

  PositionFinder& Finder() { return *PositionFinder::instance; }
  BonucActor& Crowd(size_t i) { return Finder().players[i]; }
  State StateOf(size_t i) { return Crowd(i).playerState; }
  engine::Vec3 At(size_t i) { return Crowd(i).player->GetTransform().Position(); }
  float ForwardParam(size_t i) {
    return Crowd(i).actor->SelectedCharacter()->animController->GetForward();
  }
  // Calls the racer's zone handler directly, so a test decides who enters and when, without
  // walking anyone into a trigger.
  void Zone(size_t i, std::string_view tag) { Crowd(i).actorCollision->OnZone(tag); }
  void KnockOut(size_t i) { Crowd(i).actor->Fail({0.0f, 1.0f, 0.0f}); }
  /// The finger held for `frames` frames (the touch manager's held event, then the frame).
  void Hold(int frames) {
    // The event goes out before the step, so each stepped frame sees the finger as held. Hold does
    // not send the release; a test calls Release for that.
    for (int f = 0; f < frames; ++f) {
      touch_->onTouchMoved.Invoke({});
      Step(1);
    }
  }
  void Release() { touch_->onTouchEnded.Invoke({}); }
  /// Steps until `done` holds, at most `seconds`.
  template <typename F>
  bool StepUntil(F done, float seconds = 30.0f) {
    // Counts 60 frames to the second, so the default limit is 1800 steps. The condition is tested
    // before each step and once more after the last, so a condition that already holds costs no
    // frame.
    for (int f = 0; f < static_cast<int>(seconds * 60.0f); ++f) {
      if (done()) return true;
      Step(1);
    }
    return done();
  }
  bool AllIn(std::initializer_list<State> states) {
    for (const BonucActor& a : Finder().players)
      if (std::find(states.begin(), states.end(), a.playerState) == states.end()) return false;
    return true;
  }
  /// Every racer through the first section: all enter the zone and walk into their slots.
  void PlayFirstSection() {
    for (size_t i = 0; i < Finder().players.size(); ++i) Zone(i, Tags::BonusSuccess);
    // Both conditions are needed: the section must be over and the racers must be back in the
    // waiting state, since only a waiting crowd follows the hold.
    ASSERT_TRUE(StepUntil([&] { return !Finder().waitingFinish && AllIn({State::waiting}); }));
  }

  GameManager* game_ = nullptr;
  GamePlayManager* race_ = nullptr;
  ToolScripts::TouchManager* touch_ = nullptr;
  LevelManager* levels_ = nullptr;
  BonusLevelCharactersController* controller_ = nullptr;
  std::vector<int> reported_;
  std::vector<BonusSection> sectionLines_;
  engine::Subscription results_, sections_;
};

TEST_F(BonusLevelTest, TheCrowdStartsInFormationAtTheFirstPointAndAimsForTheSecond) {
  // One point comes from the bonus stage, one from the final stage and one from the repeated bonus
  // stage. Index 0 is where the crowd stands, so the index it aims for starts at 1.
  ASSERT_EQ(Finder().spawnPoints.size(), 3u);
  EXPECT_EQ(Finder().currentSpawnIndex, 1);
  EXPECT_EQ(controller_->CurrentStage(), levels_->GetStage(1));
  engine::Vec3 first = Finder().spawnPoints[0]->GetTransform().Position();
  for (size_t i = 0; i < Finder().players.size(); ++i) {
    EXPECT_EQ(StateOf(i), State::waiting);
    EXPECT_TRUE(Crowd(i).actor->Owner().ActiveInHierarchy());
    // A racer's place is the gathering point plus the offset of the slot with the racer's own
    // index.
    engine::Vec3 expected = first + Finder().points[i].position;
    EXPECT_NEAR(At(i).x, expected.x, 1e-4f);
    EXPECT_NEAR(At(i).z, expected.z, 1e-4f);
  }
  ASSERT_FALSE(sectionLines_.empty());
  EXPECT_EQ(sectionLines_.front().section, 0);
  EXPECT_EQ(sectionLines_.front().racers, 10);
}

TEST_F(BonusLevelTest, HoldingRampsUpToFullSpeedIn25FramesAndReleasingStopsTheCrowdAtOnce) {
  const float z0 = At(0).z;
  Hold(25);
  EXPECT_NEAR(Finder().forward, 1.0f, 1e-4f);
  EXPECT_NEAR(ForwardParam(3), 1.0f, 1e-4f);
  // 0.04, 0.08, ... 1.0 of 2 units per second, one frame each.
  EXPECT_NEAR(At(0).z - z0, 0.04f * 325.0f * 2.0f / 60.0f, 1e-3f);
  // Thirty more frames at full speed add 30 × 2 / 60 = 1.0 unit to the 13 × 2 / 60 = 0.433 of the
  // ramp.
  Hold(30);
  EXPECT_NEAR(At(0).z - z0, 0.04f * 325.0f * 2.0f / 60.0f + 1.0f, 2e-3f);
  // The gap between the first and last racer stays that of their slots, so the crowd moves as one
  // block.
  EXPECT_NEAR(At(9).z - At(0).z, Finder().points[9].position.z - Finder().points[0].position.z, 1e-4f);
  // Position and animation part here: the crowd stands still at once, while the animation
  // parameter falls by 0.04 a frame, to 0.96 after one frame and 1 - 11 × 0.04 = 0.56 after
  // eleven.
  Release();
  const float stopped = At(0).z;
  Step(1);
  EXPECT_NEAR(ForwardParam(0), 0.96f, 1e-4f);
  Step(10);
  EXPECT_NEAR(ForwardParam(0), 0.56f, 1e-4f);
  EXPECT_FLOAT_EQ(At(0).z, stopped);
}

TEST_F(BonusLevelTest, ARacerPastTheMovePointRunsOnAloneAndCanStillBeKnockedOut) {
  Hold(30);
  Zone(2, Tags::MovePoint);
  EXPECT_EQ(StateOf(2), State::moving);
  Release();
  const float others = At(0).z, runner = At(2).z;
  Step(60);
  EXPECT_FLOAT_EQ(At(0).z, others);
  EXPECT_NEAR(At(2).z - runner, 2.0f, 0.05f);  // a second at full run
  // The hold moves the waiting crowd only: the runner keeps its own pace.
  const float before = At(2).z;
  // Half a second at 2 units per second is 1.0 unit. If the hold also pushed the runner, it would
  // cover more than that.
  Hold(30);
  EXPECT_NEAR(At(2).z - before, 1.0f, 1e-3f);
  KnockOut(2);
  EXPECT_EQ(StateOf(2), State::died);
  const float down = At(2).z;
  Step(30);
  EXPECT_FLOAT_EQ(At(2).z, down);
}

TEST_F(BonusLevelTest, ASectionEndsWhenTheSurvivorsHaveArrivedAndTheCrowdObeysTheHoldAgain) {
  // Three of ten are down, so the section waits for seven arrivals. After racers 0 to 5 have
  // entered, racer 6 alone still holds it open.
  for (size_t i : {7u, 8u, 9u}) KnockOut(i);
  for (size_t i = 0; i < 6; ++i) Zone(i, Tags::BonusSuccess);
  Step(2);
  EXPECT_EQ(Finder().currentSpawnIndex, 1) << "racer 6 is still on its way";
  Zone(6, Tags::BonusSuccess);
  Step(1);
  EXPECT_EQ(Finder().currentSpawnIndex, 2);
  // The aim has moved on to the next point, but waitingFinish stays set while the survivors walk
  // to their slots.
  EXPECT_TRUE(Finder().waitingFinish);
  ASSERT_EQ(sectionLines_.size(), 2u);
  EXPECT_EQ(sectionLines_[1].section, 1);
  EXPECT_EQ(sectionLines_[1].survivors, 7);

  ASSERT_TRUE(StepUntil([&] { return !Finder().waitingFinish; }));
  std::set<size_t> slots;
  engine::Vec3 point = Finder().spawnPoints[1]->GetTransform().Position();
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(StateOf(i), State::waiting);
    for (size_t s = 0; s < Finder().points.size(); ++s) {
      engine::Vec3 d = At(i) - (point + Finder().points[s].position);
      // Compares squared distances on the ground plane, within 0.15 of the slot. The set keeps a
      // slot once, so two racers in one slot would leave fewer than seven entries.
      if (d.x * d.x + d.z * d.z < 0.15f * 0.15f) slots.insert(s);
    }
  }
  EXPECT_EQ(slots.size(), 7u) << "each survivor stands in a slot of its own at the next point";
  for (size_t i : {7u, 8u, 9u}) EXPECT_EQ(StateOf(i), State::died);
  const float z = At(0).z;
  Hold(10);
  EXPECT_GT(At(0).z, z);
  EXPECT_TRUE(reported_.empty());
}

TEST_F(BonusLevelTest, SurvivorsDanceAndPayGoldPerActorOneAndAHalfSecondsAfterTheLastArrival) {
  PlayFirstSection();
  ASSERT_TRUE(StepUntil([&] { return Finder().levelComplated; }));
  for (size_t i : {6u, 7u, 8u, 9u}) KnockOut(i);
  const int gold = game_->GoldCount();
  for (size_t i = 0; i < 6; ++i) Zone(i, Tags::BonusSuccess);
  EXPECT_TRUE(Finder().ResultReported());
  // 1.4 seconds is just short of the delay and 1.4 + 0.2 = 1.6 just past it, so the two checks
  // bracket the payout at 1.5 seconds.
  StepSeconds(1.4f);
  EXPECT_EQ(game_->GoldCount(), gold);
  EXPECT_TRUE(reported_.empty());
  StepSeconds(0.2f);
  EXPECT_EQ(game_->GoldCount(), gold + 6 * FirebaseController::BonusLevelGoldPerActor);
  EXPECT_EQ(reported_, std::vector<int>{6});
  ASSERT_TRUE(StepUntil([&] { return AllIn({State::dancing, State::died}); }));
  EXPECT_EQ(Crowd(0).actor->SelectedCharacter()->animController->currentMoveType, MoveType::dance);
  // A dancer stepping back into the zone and a late knock-out pay nothing more.
  Zone(0, Tags::BonusSuccess);
  KnockOut(1);
  // Longer than the payout delay, so a second payment started by either call would have shown by
  // now.
  StepSeconds(2.0f);
  EXPECT_EQ(reported_, std::vector<int>{6});
  // Six survivors at the restored default of 10 gold each.
  EXPECT_EQ(game_->GoldCount(), gold + 60);
}

TEST_F(BonusLevelTest, EveryoneKnockedOutEndsTheLevelWithNothing) {
  const int gold = game_->GoldCount();
  for (size_t i = 0; i < 10; ++i) KnockOut(i);
  StepSeconds(2.0f);
  // A single report of zero: the result is still announced, once, although nobody is paid.
  EXPECT_EQ(reported_, std::vector<int>{0});
  EXPECT_EQ(game_->GoldCount(), gold);
  EXPECT_EQ(Finder().currentSpawnIndex, 1) << "a failed level does not move on";
}

TEST_F(BonusLevelTest, ReenteringTheSuccessZoneKeepsAWalkersSlotAndGivesAStandingRacerANewOne) {
  Zone(0, Tags::BonusSuccess);
  // Taken as a copy, so it can be compared after later zone calls have changed the racer's target.
  const engine::Vec3 first = Crowd(0).targetPosition;
  Zone(0, Tags::BonusSuccess);
  EXPECT_EQ(StateOf(0), State::success);
  EXPECT_EQ(Crowd(0).targetPosition, first);
  Zone(1, Tags::BonusSuccess);
  EXPECT_NE(Crowd(1).targetPosition, first);
  // The racer has to reach its slot first. Re-entry is ignored while it walks; once it has
  // finished, entering again hands out another slot.
  ASSERT_TRUE(StepUntil([&] { return StateOf(0) == State::finished; }));
  Zone(0, Tags::BonusSuccess);
  EXPECT_EQ(StateOf(0), State::success);
  EXPECT_NE(Crowd(0).targetPosition, first);
  EXPECT_NE(Crowd(0).targetPosition, Crowd(1).targetPosition);
}

}  // namespace
