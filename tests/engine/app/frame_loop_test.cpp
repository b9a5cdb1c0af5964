/*
 * Steps a real engine frame by frame and checks what runs when, and with which clock values. For
 * the order of phases, a system, a component and two routines all write words into one shared
 * journal, which is then compared as a whole. The other tests count physics steps or read the
 * clock after a known number of frames, each 1/60 s long before time scaling.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/engine.h"
#include "engine/time/time.h"
#include "support/scene_test.h"

namespace {

using Journal = std::vector<std::string>;

// Borrows the journal, so frames may be stepped only while the journal is alive.
struct JournalSystem : engine::EngineSystem {
  explicit JournalSystem(Journal& j) : journal(&j) {}
  void BeginFrame() override { journal->push_back("input"); }
  void PhysicsStep(float) override { journal->push_back("physics"); }
  void Render() override { journal->push_back("render"); }
  Journal* journal;
};

// Destruction writes to the journal too, so the object has to be destroyed while the journal still
// exists.
struct Phases : engine::Component {
  explicit Phases(Journal& j) : journal(&j) {}
  void FixedUpdate() override { journal->push_back("fixed"); }
  void Update() override { journal->push_back("update"); }
  void LateUpdate() override { journal->push_back("late"); }
  void OnDestroy() override { journal->push_back("destroy"); }
  Journal* journal;
};

// Keeps a reference across its waits, so the journal must outlive the routine.
engine::Routine Waits(Journal& j) {
  co_await engine::NextFrame();
  j.push_back("routine");
  co_await engine::EndOfFrame();
  j.push_back("end of frame");
}

engine::Routine PhysicsWait(Journal& j) {
  co_await engine::NextPhysicsStep();
  j.push_back("after physics");
}

class FrameLoop : public testsupport::SceneTest {};

}  // namespace

TEST_F(FrameLoop, PhasesRunInOrder) {
  Journal j;
  Engine().AddSystem(std::make_unique<JournalSystem>(j));
  engine::GameObject& o = Create();
  auto& phases = o.AddComponent<Phases>(j);
  Step();  // frame 1: no physics step is due yet (1/60 < 0.02)
  phases.StartRoutine(Waits(j));
  phases.StartRoutine(PhysicsWait(j));
  // Drops what frame 1 wrote, leaving only frame 2 to compare.
  j.clear();
  // Destruction is deferred: the object still runs every phase of the coming frame, and "destroy"
  // comes last.
  Scene().Destroy(o);
  Step();  // frame 2: one physics step is due
  EXPECT_EQ(j, (Journal{"input", "fixed", "physics", "after physics", "update", "routine", "late", "render",
                        "end of frame", "destroy"}));
}

// Steps are scaled time over step length: 1 / 0.02 = 50, then 1 / 0.01 = 100 more, then 0.5 /
// 0.005 = 100 more.
TEST_F(FrameLoop, PhysicsStepsFollowTheAccumulatorAndAChangingStep) {
  Step(60);  // 1 s of frames at the default 0.02 s step
  EXPECT_EQ(Engine().PhysicsStepCount(), 50u);
  engine::Time::SetFixedDeltaTime(0.01f);
  Step(60);
  EXPECT_EQ(Engine().PhysicsStepCount(), 150u);
  engine::Time::SetTimeScale(0.5f);
  engine::Time::SetFixedDeltaTime(0.005f);  // the game ties the step to the time scale
  Step(60);
  EXPECT_EQ(Engine().PhysicsStepCount(), 250u) << "half speed with half steps keeps 100 steps a second";
  engine::Time::SetTimeScale(0.0f);
  Step(10);
  EXPECT_EQ(Engine().PhysicsStepCount(), 250u) << "a paused game steps no physics";
}

TEST_F(FrameLoop, ClockCountsScaledAndUnscaledTime) {
  engine::Time::SetTimeScale(2.0f);
  // 30 frames are 0.5 s unscaled and, at scale 2, 1 s of game time.
  Step(30);
  EXPECT_EQ(engine::Time::FrameCount(), 30u);
  EXPECT_NEAR(engine::Time::GameTime(), 1.0f, 1e-4f);
  EXPECT_NEAR(engine::Time::UnscaledTime(), 0.5f, 1e-4f);
  EXPECT_NEAR(engine::Time::DeltaTime(), 2.0f / 60.0f, 1e-6f);
  EXPECT_NEAR(engine::Time::UnscaledDeltaTime(), 1.0f / 60.0f, 1e-6f);
  // Negative scales are clamped to 0, so time cannot run backwards.
  engine::Time::SetTimeScale(-1.0f);
  EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
}

TEST_F(FrameLoop, FrameTimeInsideAPhysicsStepIsTheStep) {
  struct Probe : engine::Component {
    float seen = 0;
    void FixedUpdate() override { seen = engine::Time::DeltaTime(); }
  };
  auto& probe = Create().AddComponent<Probe>();
  // The first physics step falls in the second frame, so one frame would leave `seen` at 0.
  Step(2);
  EXPECT_FLOAT_EQ(probe.seen, 0.02f);
  EXPECT_FALSE(engine::Time::InFixedTimeStep());
}
