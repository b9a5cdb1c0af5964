// Touch tracking and the player's reaction to it: hold to run, release to stop, a new touch only
// checks for a swing, score by distance.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "moves/swing_anim.h"
#include "race/player_controller.h"
#include "race/touch_manager.h"
#include "race_fixture.h"

namespace racetest {
namespace {

using engine::ScriptedInput;
using engine::Vec2;
using Phase = ToolScripts::TouchInput::TouchPhase;

// Touches are scripted by frame number and travel through the real input system to the
// TouchManager, so the tests see the same events as the game. Frame numbers given through In count
// from the moment of the call, which means a script written after a Step starts from the new
// frame.
class TouchTest : public RaceFixture {
 protected:
  TouchTest() {
    auto& input = Engine().AddSystem(std::make_unique<engine::InputSystem>());
    script_ = &input.AddSource(std::make_unique<ScriptedInput>());
    touch_ = &Create("touch").AddComponent<ToolScripts::TouchManager>();
  }
  /// Frame `n` frames from now (the next frame is 1).
  static ScriptedInput::At In(uint64_t n) { return ScriptedInput::At::Frame(engine::Time::FrameCount() + n); }
  ScriptedInput& Script() { return *script_; }
  ToolScripts::TouchManager& Touch() { return *touch_; }

 private:
  // Neither pointer owns its target: the input system took over the script, and the touch object
  // holds the manager.
  ScriptedInput* script_;
  ToolScripts::TouchManager* touch_;
};

// Records the began, moved and ended events in one list, in the order they arrive. The callbacks
// capture this, so a Seen must stay where it was built and must not be copied or moved while
// subscribed.
struct Seen {
  std::vector<Phase> phases;
  std::vector<ToolScripts::TouchInput> inputs;
  engine::Subscription began, moved, ended;
  explicit Seen(ToolScripts::TouchManager& m) {
    auto record = [this](ToolScripts::TouchInput t) {
      phases.push_back(t.Phase);
      inputs.push_back(t);
    };
    began = m.onTouchBegan.Subscribe(record);
    moved = m.onTouchMoved.Subscribe(record);
    ended = m.onTouchEnded.Subscribe(record);
  }
};

TEST_F(TouchTest, PhasesPositionsAndDeltasOfOneTouch) {
  Seen seen(Touch());
  Script().Press(In(1), {100, 200}).Move(In(2), {110, 230}).Release(In(4));
  // Six frames go two past the release in frame 4, which gives the manager time to fall back from
  // Ended to NotActive.
  Step(6);
  ASSERT_EQ(seen.phases, (std::vector<Phase>{Phase::Started, Phase::Moved, Phase::Moved, Phase::Ended}));
  EXPECT_EQ(seen.inputs[0].FirstScreenPosition, (Vec2{100, 200}));
  EXPECT_EQ(seen.inputs[0].DeltaScreenPosition, (Vec2{0, 0}));
  EXPECT_EQ(seen.inputs[1].ScreenPosition, (Vec2{110, 230}));
  EXPECT_EQ(seen.inputs[1].DeltaScreenPosition, (Vec2{10, 30}));
  EXPECT_EQ(seen.inputs[1].FirstScreenPosition, (Vec2{100, 200}));
  // Held still: a held frame with no movement.
  EXPECT_EQ(seen.inputs[2].DeltaScreenPosition, (Vec2{0, 0}));
  EXPECT_EQ(seen.inputs[3].ScreenPosition, (Vec2{110, 230})) << "the end keeps the last position";
  EXPECT_EQ(Touch().Touch().Phase, Phase::NotActive);
  // Without a touch camera world positions are the screen's.
  EXPECT_EQ(seen.inputs[1].WorldPosition, (Vec2{110, 230}));
}

TEST_F(TouchTest, ANewTouchKeepsTheDeltasOfThePreviousOne) {
  Seen seen(Touch());
  // The release follows the move directly. A held frame between them would set the delta to zero,
  // as the test above shows, and there would be no (5, 0) left for the new touch to keep.
  Script().Press(In(1), {0, 0}).Move(In(2), {5, 0}).Release(In(3)).Press(In(5), {50, 50});
  Step(5);
  ASSERT_EQ(seen.phases.back(), Phase::Started);
  EXPECT_EQ(seen.inputs.back().DeltaScreenPosition, (Vec2{5, 0}));
  EXPECT_EQ(seen.inputs.back().FirstScreenPosition, (Vec2{50, 50}));
}

TEST_F(TouchTest, TwoFingersTrackOnlyTheFirst) {
  Seen seen(Touch());
  Script().Press(In(1), {10, 10}, 0).Press(In(2), {300, 300}, 1).Move(In(3), {320, 340}, 1).Release(In(4), 1);
  Step(5);
  // One event per frame: Started in frame 1, then Moved in frames 2 to 5. The second finger's
  // press, move and release add no events and do not end the first touch.
  ASSERT_EQ(seen.phases.size(), 5u);
  EXPECT_EQ(seen.phases[0], Phase::Started);
  for (size_t i = 1; i < seen.phases.size(); ++i) {
    EXPECT_EQ(seen.phases[i], Phase::Moved);
    EXPECT_EQ(seen.inputs[i].ScreenPosition, (Vec2{10, 10}));
  }
}

TEST_F(TouchTest, ASecondManagerRemovesItself) {
  engine::GameObject& second = Create("touch 2");
  second.AddComponent<ToolScripts::TouchManager>();
  // The newcomer marks itself for removal as soon as it is added, but the scene still holds it
  // until a frame has run.
  EXPECT_TRUE(second.IsDestroyPending());
  Step(1);
  EXPECT_EQ(Scene().Find("touch 2"), nullptr);
  EXPECT_EQ(ToolScripts::TouchManager::Instance.Get(), &Touch());
}

class PlayerTest : public TouchTest {
 protected:
  // The cast is unchecked and relies on the true passed to Racer, which asks for the player's
  // controller. The two frames after it let the new player settle before a test scripts any touch.
  PlayerController& Player(std::vector<MoveAnimDefinition> anims = InstantAnims()) {
    auto& player = static_cast<PlayerController&>(Racer(true, std::move(anims)));
    Step(2);
    return player;
  }
};

// Counted from the script call, the checks fall after frames 1, 3, 23, 43, 55 and 60, with the
// finger lifted at frame 40. Frame 43 therefore catches the player still slowing down, and frame
// 55 finds it at rest.
TEST_F(PlayerTest, HoldingRunsFromTheSecondFrameAndReleasingEasesToAStop) {
  BuildLevel(StageTemplate(50), {}, StageTemplate(10));
  PlayerController& player = Player();
  Script().Hold(In(1), In(40), {200, 400});
  Step(1);
  EXPECT_EQ(player.CurrentDistanceInStage(), 0.0f);
  EXPECT_EQ(Param(player, AV::Forward), 0.0f) << "the first frame of a touch does not move";
  Step(2);
  EXPECT_GT(Param(player, AV::Forward), 0.0f);
  float before = player.CurrentDistanceInStage();
  Step(20);
  EXPECT_GT(player.CurrentDistanceInStage(), before) << "a finger held still keeps the player running";
  EXPECT_FLOAT_EQ(Param(player, AV::Forward), 1.0f);
  Step(20);  // released at frame 40
  EXPECT_TRUE(Switcher(player).isStoping);
  EXPECT_LT(Param(player, AV::Forward), 1.0f);
  Step(12);
  EXPECT_EQ(Param(player, AV::Forward), 0.0f);
  float stopped = player.CurrentDistanceInStage();
  Step(5);
  EXPECT_EQ(player.CurrentDistanceInStage(), stopped);
}

TEST_F(PlayerTest, ANewTouchOnASwingStretchJumpsOnceTheSwingIsInCharge) {
  BuildLevel(StageTemplate(10, {Entry(0, 1, MoveType::swing, 0.0f)}), {}, StageTemplate(10));
  PlayerController& player = Player();
  auto* swing = static_cast<Anims::SwingAnim*>(Switcher(player).FindAnim(MoveType::swing));
  // The first touch finds the run in charge (the swing is not ready): nothing jumps; holding on
  // hands the player to the swing.
  Script().Press(In(1), {10, 10}).Release(In(6));
  Step(8);
  ASSERT_EQ(Switcher(player).currentAnim.Get(), swing);
  EXPECT_EQ(swing->swingState, Anims::SwingState::Waiting);
  // In(1) now counts from the frame reached after the eight steps, so this is a second, separate
  // touch, and it finds the swing in charge.
  Script().Tap(In(1), {10, 10});
  Step(3);
  EXPECT_EQ(swing->swingState, Anims::SwingState::Jumping);
  // The jump has begun, yet the distance along the stage has not changed.
  EXPECT_EQ(player.CurrentDistanceInStage(), 0.0f);
}

TEST_F(PlayerTest, TouchesAreIgnoredBeforeTheRaceDownOrFinished) {
  BuildLevel(StageTemplate(10, {Entry(0, 1, MoveType::swing, 0.0f)}), {}, StageTemplate(10));
  GamePlayManager& race = Race();
  PlayerController& player = Player();
  auto* swing = static_cast<Anims::SwingAnim*>(Switcher(player).FindAnim(MoveType::swing));
  // The player stands at the swing, its swing in charge and ready.
  player.Move(player.CurrentStage()->EvaluateMovementVector(player));
  Step(2);
  ASSERT_TRUE(swing->isReady);
  struct Case {
    const char* name;
    bool started, active, completed;
  };
  // Each case spoils exactly one of the three conditions and leaves the other two in order, so a
  // missing check shows up under its own name.
  for (Case c : {Case{"race not started", false, true, false}, Case{"knocked down", true, false, false},
                 Case{"level completed", true, true, true}}) {
    SCOPED_TRACE(c.name);
    race.isGameStarted = c.started;
    player.IsActive = c.active;
    player.IsLevelCompleted = c.completed;
    // The handlers are called directly with an empty touch, which leaves the touch manager out and
    // tests only the player's own conditions. Twenty held frames would be plenty to get a running
    // player moving.
    player.OnTouchBegan({});
    for (int i = 0; i < 20; ++i) {
      Step(1);
      player.OnTouchMoved({});
    }
    EXPECT_EQ(player.CurrentDistanceInStage(), 0.0f);
    EXPECT_EQ(Param(player, AV::Forward), 0.0f);
    EXPECT_EQ(swing->swingState, Anims::SwingState::Waiting);
    EXPECT_EQ(race.Score(), 0);
  }
  // The same touches count once the race runs.
  race.isGameStarted = true;
  player.IsActive = true;
  player.IsLevelCompleted = false;
  player.OnTouchBegan({});
  // This is the counter-check: with all three conditions met, the same call jumps at once, so the
  // silence above came from the conditions and not from the setup.
  EXPECT_EQ(swing->swingState, Anims::SwingState::Jumping);
}

// Each driven frame covers 1 unit per second * 0.1 s = 0.1 units, and points are given on every
// third one: 0.3 * 5 = 1.5, counted as 1. The lost half is not carried over, or the sixth frame
// would show 3 instead of 2.
TEST_F(PlayerTest, ScoreComesEveryThirdTenthOfAUnitAtFivePerUnit) {
  StageScript& straight = StageTemplate(50);
  straight.autoGenerateDirection = false;
  BuildLevel(straight, {}, StageTemplate(10));
  GamePlayManager& race = Race();
  // Without this the player would ignore the touches and the score would stay at 0.
  race.isGameStarted = true;
  race.scorePerUnit = 5.0f;
  auto anims = InstantAnims();
  anims[0].runAnimSmoothness = 1.0f;  // full speed from the first driven frame
  PlayerController& player = Player(anims);
  player.actorSpeed = 1.0f;
  std::vector<int> scores;
  Engine().RunFrame(0.1f);
  player.OnTouchMoved({});  // forward rises to 1; no distance yet
  ASSERT_EQ(player.CurrentDistanceInStage(), 0.0f);
  float run = 0.0f;
  for (int i = 0; i < 10; ++i) {
    // The frame is run first so that the handler called after it works with a frame time of 0.1.
    Engine().RunFrame(0.1f);
    // Every step from the same spot, so each is exactly 0.1 (no rounding carried along the track).
    player.SetCurrentDistanceInStage(0.0f);
    player.OnTouchMoved({});
    // The distance was set back to zero just before the step, so what is read here is the length
    // of that one step, and the sum is the whole run.
    run += player.CurrentDistanceInStage();
    scores.push_back(race.Score());
  }
  EXPECT_NEAR(run, 1.0f, 1e-5f);
  EXPECT_EQ(scores, (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 3, 3}));
}

TEST_F(PlayerTest, ASecondPlayerRemovesItself) {
  PlayerController& first = Player();
  RacerDefinition def;
  def.name = "Second";
  def.player = true;
  def.characters.push_back({});
  ActorControllerBase& second = BuildRacer(Scene(), def, InstantAnims(), AV::BuildMinimalController());
  // No frame runs after the second player is built, so its object still exists and the reference
  // can be read, although its removal is already pending.
  EXPECT_TRUE(second.Owner().IsDestroyPending());
  EXPECT_EQ(PlayerController::Instance.Get(), &first);
  EXPECT_TRUE(first.IsPlayer());
}

}  // namespace
}  // namespace racetest
