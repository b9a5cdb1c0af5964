#include "util/shake.h"

#include <gtest/gtest.h>

#include "engine/scene/scene.h"
#include "support/scene_test.h"

using engine::Vec3;
using ToolScripts::Shake;

namespace {

class ShakeTest : public testsupport::SceneTest {
 protected:
  ShakeTest() : object(Create("shaken")), shake(object.AddComponent<Shake>()) {
    object.GetTransform().SetLocalPosition(rest);
  }
  ~ShakeTest() override { engine::Time::SetTimeScale(1.0f); }

  Vec3 Position() const { return object.GetTransform().LocalPosition(); }

  const Vec3 rest{1.0f, 2.0f, 3.0f};
  engine::GameObject& object;
  Shake& shake;
};

}  // namespace

TEST_F(ShakeTest, EndlessShakeStaysNearRestUntilStopped) {
  EXPECT_FALSE(shake.IsActive());
  shake.ShakeTrigger(0.5f);
  EXPECT_TRUE(shake.IsActive());
  int moved = 0;
  for (int i = 0; i < 120; ++i) {
    Vec3 before = Position();
    Step();
    moved += !(Position() == before);
    EXPECT_LE(engine::Distance(Position(), rest), 0.5f + 1e-5f) << "frame " << i;
  }
  EXPECT_GE(moved, 110) << "a fresh target about every frame";
  EXPECT_TRUE(shake.IsActive());

  shake.StopShaking();
  EXPECT_FALSE(shake.IsActive());
  EXPECT_EQ(Position(), rest);
  Step(10);
  EXPECT_EQ(Position(), rest);
}

TEST_F(ShakeTest, TimedShakeSpendsOneFrameLengthPerSubMovement) {
  // Each sub-movement uses up one unscaled frame length of shake time, however long it takes in
  // scaled time: at half speed it takes two frames.
  Step();  // a timed frame first: before it the frame length is 0
  struct Case {
    float timeScale;
    int minFrames, maxFrames;
  };
  for (Case c : {Case{1.0f, 6, 7}, Case{0.5f, 12, 14}}) {
    SCOPED_TRACE(testing::Message() << "time scale " << c.timeScale);
    engine::Time::SetTimeScale(c.timeScale);
    int completions = 0;
    Vec3 atCompletion;
    shake.ShakeTrigger(0.1f, 0.3f, [&] { ++completions, atCompletion = Position(); });
    int frames = 0;
    while (shake.IsActive() && frames < 100) {
      Step();
      ++frames;
    }
    EXPECT_GE(frames, c.minFrames);
    EXPECT_LE(frames, c.maxFrames);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(atCompletion == rest) << "the callback runs before the return to rest";
    EXPECT_EQ(Position(), rest);
    Step(5);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Position(), rest);
  }
}

TEST_F(ShakeTest, RetriggerRestartsFromTheRecordedRestPosition) {
  shake.ShakeTrigger(1.0f);
  Step(5);
  ASSERT_FALSE(Position() == rest);
  shake.ShakeTrigger(0.05f, 1.0f, {});
  EXPECT_EQ(Position(), rest) << "not the displaced position";
  Step(10);
  EXPECT_EQ(Position(), rest);

  // StopShaking keeps the rest position of the first trigger: a later trigger returns there even
  // after the object was moved in between.
  shake.ShakeTrigger(1.0f);
  Step(3);
  shake.StopShaking();
  object.GetTransform().SetLocalPosition({5, 5, 5});
  shake.ShakeTrigger(0.05f, 0.1f, {});
  EXPECT_EQ(Position(), rest);
}

TEST_F(ShakeTest, CompletionMayStartTheNextShake) {
  shake.ShakeTrigger(0.05f, 0.2f, [&] { shake.ShakeTrigger(0.2f); });
  Step(10);
  EXPECT_TRUE(shake.IsActive()) << "the endless shake started by the callback runs on";
  EXPECT_FALSE(Position() == rest);
  // The running shake is still known, so a new trigger starts again from rest.
  shake.ShakeTrigger(0.05f, 0.2f, {});
  EXPECT_EQ(Position(), rest);
}

TEST_F(ShakeTest, StopShakingBeforeAnyTriggerLeavesTheObjectInPlace) {
  shake.StopShaking();
  EXPECT_EQ(Position(), rest);
  EXPECT_FALSE(shake.IsActive());
}

TEST_F(ShakeTest, CopyStartsIdleAndLeavesTheOriginalShaking) {
  shake.ShakeTrigger(0.5f);
  Step(2);
  engine::GameObject& copy = Scene().Instantiate(object);
  Shake& copied = *copy.GetComponent<Shake>();
  EXPECT_FALSE(copied.IsActive());
  copied.ShakeTrigger(0.05f, 0.1f, {});
  Vec3 before = Position();
  Step();
  EXPECT_FALSE(Position() == before) << "the copy's trigger must not stop the original's shake";
  EXPECT_TRUE(shake.IsActive());
}
