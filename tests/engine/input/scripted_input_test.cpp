/*
 * Feeds scripted touches, mouse buttons and keys into the engine and checks what the static Input
 * functions report frame by frame. The fixture puts a ScriptedInput source into an InputSystem; a
 * test queues its steps first, then calls Step to run a frame and reads the result before the next
 * Step. Frames count from 1, so the first Step plays what is queued for frame 1.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "support/scene_test.h"

namespace {

using engine::Input;
using engine::KeyCode;
using engine::ScriptedInput;
using engine::TouchPhase;
using At = engine::ScriptedInput::At;

// Each test gets a new fixture, and with it an input system whose source is an empty script.
class ScriptedInputTest : public testsupport::SceneTest {
 protected:
  ScriptedInputTest() {
    auto& input = Engine().AddSystem(std::make_unique<engine::InputSystem>());
    script_ = &input.AddSource(std::make_unique<ScriptedInput>());
  }
  ScriptedInput& Script() { return *script_; }

  /// The phase of touch 0 on each of `frames` frames, or -1 when no finger is down.
  std::vector<int> PhasesOfFirstTouch(int frames) {
    std::vector<int> phases;
    for (int i = 0; i < frames; ++i) {
      // The frame has to run before the read, so entry i describes frame i + 1 of a fresh test.
      Step();
      phases.push_back(Input::TouchCount() > 0 ? static_cast<int>(Input::GetTouch(0).phase) : -1);
    }
    return phases;
  }

 private:
  // Borrowed: ownership went to the input system with the unique pointer, so this is valid no
  // longer than the source kept there.
  ScriptedInput* script_;
};

// Plain integers, so that phases and the absence of a touch fit in one list to compare.
constexpr int kNone = -1;
constexpr int kBegan = static_cast<int>(TouchPhase::Began);
constexpr int kMoved = static_cast<int>(TouchPhase::Moved);
constexpr int kStill = static_cast<int>(TouchPhase::Stationary);
constexpr int kEnded = static_cast<int>(TouchPhase::Ended);

// A held finger reads as stationary on frames without a step, here 3 and 5, and is still listed in
// the frame it is released.
TEST_F(ScriptedInputTest, PhasesOfAHeldMovedAndReleasedFinger) {
  Script().Press(At::Frame(2), {100, 200}).Move(At::Frame(4), {110, 190}).Release(At::Frame(6));
  EXPECT_EQ(PhasesOfFirstTouch(7), (std::vector<int>{kNone, kBegan, kStill, kMoved, kStill, kEnded, kNone}));
}

TEST_F(ScriptedInputTest, MoveReportsDeltaAndReleaseKeepsTheLastPosition) {
  Script().Press(At::Frame(1), {100, 200}).Move(At::Frame(2), {130, 150}).Release(At::Frame(3));
  Step();
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (engine::Vec2{0, 0}));
  Step();
  EXPECT_EQ(Input::GetTouch(0).position, (engine::Vec2{130, 150}));
  // (130 - 100, 150 - 200), measured against the frame before.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (engine::Vec2{30, -50}));
  Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(0).position, (engine::Vec2{130, 150}));
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (engine::Vec2{0, 0}));
}

// A press and release inside one frame must still be seen: Began, then Ended the next frame.
TEST_F(ScriptedInputTest, TapInOneFrameIsSeenOverTwoFrames) {
  Script().Tap(At::Frame(3), {540, 960});
  EXPECT_EQ(PhasesOfFirstTouch(5), (std::vector<int>{kNone, kNone, kBegan, kEnded, kNone}));
}

TEST_F(ScriptedInputTest, TimedStepsFireOnTheFirstFrameThatReachesThem) {
  // Frames are 1/60 s: 0.05 s is reached exactly at frame 3, 0.06 s at frame 4.
  Script().Hold(At::Time(0.05), At::Time(0.06), {1, 1});
  // 0.06 s is 3.6 frames, so the release waits for the fourth.
  EXPECT_EQ(PhasesOfFirstTouch(5), (std::vector<int>{kNone, kNone, kBegan, kEnded, kNone}));
  EXPECT_EQ(Script().PendingSteps(), 0u);
}

TEST_F(ScriptedInputTest, TwoFingersKeepOrderAndIdsAndAFreedIdIsReused) {
  Script().Press(At::Frame(1), {10, 10}, 0).Press(At::Frame(2), {20, 20}, 1);
  // The last argument is the script's own finger number, not the reported id: finger 2 is later
  // reported as id 0, freed by the first finger.
  Script().Release(At::Frame(3), 0).Press(At::Frame(5), {30, 30}, 2);
  Step(2);
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
  Step();  // finger 0 ends; it is still listed this frame
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Step();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  Step();  // the new finger takes the lowest free id and comes after the older touch
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(1).position, (engine::Vec2{30, 30}));
}

TEST_F(ScriptedInputTest, LeftMouseButtonIsTheFirstTouch) {
  // The release at (7, 8) moves the touch as it ends, while the right button pressed at (0, 0) in
  // the same frame leaves that position alone.
  Script().MouseDown(At::Frame(1), {5, 6}).MouseUp(At::Frame(3), {7, 8}).MouseDown(At::Frame(3), {0, 0}, 1);
  Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Step();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  Step();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(0).position, (engine::Vec2{7, 8}));
  // The right button is a button only, never a touch.
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  Step();
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_TRUE(Input::GetMouseButton(1));
}

TEST_F(ScriptedInputTest, KeyEdgesLastOneFrame) {
  Script().KeyDown(At::Frame(1), KeyCode::Space).KeyUp(At::Frame(3), KeyCode::Space);
  // Pressed and released within one frame: the down edge shows in frame 2 and the up edge is held
  // back to frame 3.
  Script().KeyDown(At::Frame(2), KeyCode::Escape).KeyUp(At::Frame(2), KeyCode::Escape);
  Step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  Step();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  Step();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
  EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
  // The up edges go with the next frame, and quiet frames after it keep every key at rest.
  for (int quiet = 0; quiet < 3; ++quiet) {
    Step();
    for (KeyCode k : {KeyCode::Space, KeyCode::Escape}) {
      EXPECT_FALSE(Input::GetKeyUp(k)) << quiet;
      EXPECT_FALSE(Input::GetKeyDown(k)) << quiet;
      EXPECT_FALSE(Input::GetKey(k)) << quiet;
    }
  }
}

// Adds no input system, and the queries still answer. GetTouch(0) gives a touch in phase Began
// even with a count of 0, so callers have to check TouchCount first.
TEST(InputWithoutSystem, ReadsAsNothingPressed) {
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetKey(KeyCode::A));
  EXPECT_FALSE(Input::GetMouseButtonDown(7));
}

}  // namespace
