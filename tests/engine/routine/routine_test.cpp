/*
 * Checks when a coroutine started on a component runs, waits, resumes and ends. The tests start
 * free functions or lambdas on the fixture's host, advance simulated frames with Step, and compare
 * what the routine bodies wrote: journal lines, flags, counters or frame numbers. Because a
 * routine's first part runs inside StartRoutine and the rest inside later frames, the place of
 * each Step call is part of what is being tested. Routine bodies write to locals of the test or to
 * members of the fixture, which therefore have to outlive the last frame that can resume them.
 */
#include "engine/routine/routine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/routine/routine_scheduler.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "support/scene_test.h"

namespace {

using Journal = std::vector<std::string>;

// Runs routines on behalf of the tests; the routines are free functions of the test.
struct Host : engine::Component {};

// Placed as a local in a routine that never ends by itself, so the counter rises only when the
// coroutine frame is destroyed from outside.
struct Guard {
  int* destroyed;
  explicit Guard(int* d) : destroyed(d) {}
  ~Guard() { ++*destroyed; }
};

class Routines : public testsupport::SceneTest {
 protected:
  // Created by a member initialiser, which runs after the base fixture's constructor and before
  // the test body.
  Host& host = Create("host").AddComponent<Host>();
  Journal journal;
  uint64_t Frame() const { return engine::Time::FrameCount(); }
};

// The journal is held by reference in the coroutine frame and must outlive the routine. With
// frames = 2 and a start in frame 1 it writes "tick 1", "tick 2" and "done 3"; with frames = 0 it
// reaches no wait and finishes inside StartRoutine.
engine::Routine CountFrames(Journal& j, int frames) {
  for (int i = 0; i < frames; ++i) {
    j.push_back("tick " + std::to_string(engine::Time::FrameCount()));
    co_await engine::NextFrame();
  }
  j.push_back("done " + std::to_string(engine::Time::FrameCount()));
}

}  // namespace

TEST_F(Routines, RunsAtOnceUpToTheFirstWaitThenOncePerFrame) {
  Step();  // frame 1
  host.StartRoutine(CountFrames(journal, 2));
  // No frame has passed since the start, so this line can only have been written inside
  // StartRoutine.
  EXPECT_EQ(journal, (Journal{"tick 1"}));
  Step(3);
  EXPECT_EQ(journal, (Journal{"tick 1", "tick 2", "done 3"}));
  EXPECT_EQ(Scene().Routines().RunningCount(), 0u);
}

TEST_F(Routines, SecondsFollowScaledGameTime) {
  std::vector<uint64_t> resumed;
  // The vector is passed as a parameter because parameters are kept in the coroutine frame, while
  // captures stay in the lambda object and are lost with it.
  auto wait = [](std::vector<uint64_t>& out) -> engine::Routine {
    co_await engine::Seconds(0.5f);
    out.push_back(engine::Time::FrameCount());
  };
  host.StartRoutine(wait(resumed));
  Step(29);
  EXPECT_TRUE(resumed.empty());
  Step();
  EXPECT_EQ(resumed, (std::vector<uint64_t>{30})) << "0.5 s at 60 fps is exactly frame 30";
  engine::Time::SetTimeScale(0.5f);
  host.StartRoutine(wait(resumed));
  // At half speed each frame adds 1/120 s of game time, so 0.5 s takes 60 frames and the wait must
  // still be open after 59.
  Step(59);
  EXPECT_EQ(resumed.size(), 1u);
  Step();
  EXPECT_EQ(resumed.size(), 2u) << "half speed doubles the real wait";
}

TEST_F(Routines, ConditionsAreFirstCheckedInTheNextFrame) {
  bool flag = true;
  int checks = 0;
  uint64_t startFrame = 0, untilFrame = 0, whileFrame = 0;
  // Both lambdas capture by reference, which works here because the named lambda objects and the
  // captured locals live until the end of the test, past the last resume.
  auto untilRoutine = [&]() -> engine::Routine {
    co_await engine::Until([&] {
      ++checks;
      return flag;
    });
    untilFrame = engine::Time::FrameCount();
  };
  auto whileRoutine = [&]() -> engine::Routine {
    // The mirror image of Until: this wait ends once its condition is false, which it is from the
    // start since flag is true.
    co_await engine::While([&] { return !flag; });
    whileFrame = engine::Time::FrameCount();
  };
  Step();
  startFrame = Frame();
  host.StartRoutine(untilRoutine());
  host.StartRoutine(whileRoutine());
  // The condition already holds, yet it has not been evaluated even once: waiting on it always
  // costs one frame.
  EXPECT_EQ(checks, 0);
  Step();
  EXPECT_EQ(untilFrame, startFrame + 1);
  EXPECT_EQ(whileFrame, startFrame + 1);
}

TEST_F(Routines, NestedRoutinesResumeTheirCaller) {
  auto child = [](Journal& j) -> engine::Routine {
    j.push_back("child start");
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    j.push_back("child end");
  };
  auto parent = [&](Journal& j) -> engine::Routine {
    j.push_back("parent start");
    // Awaiting the child runs it at once up to its own first wait, so "child start" is in the
    // journal before any frame passes.
    co_await child(j);
    j.push_back("parent after child " + std::to_string(engine::Time::FrameCount()));
  };
  Step();
  host.StartRoutine(parent(journal));
  EXPECT_EQ(journal, (Journal{"parent start", "child start"}));
  // Started in frame 1, the child waits twice and ends in frame 3; the parent goes on in that same
  // frame, not one later.
  Step(2);
  EXPECT_EQ(journal.back(), "parent after child 3");
}

TEST_F(Routines, StoppedRoutinesRunNoFurtherCode) {
  int destroyed = 0;
  // The name is taken by value so that the coroutine frame owns its string; the journal and the
  // counter stay with the test.
  auto forever = [](Journal& j, int* d, std::string name) -> engine::Routine {
    Guard g(d);
    while (true) {
      co_await engine::NextFrame();
      j.push_back(name);
    }
  };
  engine::RoutineHandle a = host.StartRoutine(forever(journal, &destroyed, "a"));
  host.StartRoutine(forever(journal, &destroyed, "b"));
  Step();
  EXPECT_EQ(journal, (Journal{"a", "b"}));
  Host& other = Create("other").AddComponent<Host>();
  other.StopRoutine(a);  // another component's handle is ignored
  Step();
  EXPECT_EQ(journal, (Journal{"a", "b", "a", "b"}));
  host.StopRoutine(a);
  host.StopRoutine(a);  // a stale handle is ignored
  Step();
  EXPECT_EQ(journal, (Journal{"a", "b", "a", "b", "b"}));
  EXPECT_EQ(destroyed, 1) << "the frame of a stopped routine is freed with its locals";
  host.StopAllRoutines();
  Step(2);
  EXPECT_EQ(journal.size(), 5u);
  EXPECT_EQ(destroyed, 2);
}

TEST_F(Routines, DeactivationAndDestructionEndTheOwnersRoutines) {
  bool completed = false;
  auto waitThenFlag = [](bool& flag) -> engine::Routine {
    co_await engine::Seconds(0.1f);
    flag = true;
  };
  host.StartRoutine(waitThenFlag(completed));
  host.Owner().SetActive(false);
  // The wait of 0.1 s needs about 6 frames at 60 fps, so after 20 an unset flag means the routine
  // was ended, not merely late.
  Step(20);
  EXPECT_FALSE(completed);
  EXPECT_EQ(Scene().Routines().RunningCount(), 0u);
  host.Owner().SetActive(true);
  // A handle that differs from the default one shows that the reactivated object accepts routines
  // again. This second routine is then cut off by the destruction of its owner.
  EXPECT_FALSE(host.StartRoutine(waitThenFlag(completed)) == engine::RoutineHandle{});
  Scene().Destroy(host.Owner());
  Step(20);
  EXPECT_FALSE(completed);
  EXPECT_EQ(Scene().Routines().RunningCount(), 0u);
}

TEST_F(Routines, StartingOnAnInactiveObjectIsRefused) {
  host.Owner().SetActive(false);
  // The refused start gives a handle that tests false, and the body has not run at all:
  // CountFrames would otherwise have written a tick before its first wait.
  EXPECT_FALSE(host.StartRoutine(CountFrames(journal, 1)));
  EXPECT_TRUE(journal.empty());
}

TEST_F(Routines, ARoutineMayStopItselfAndStartOthers) {
  // Declared ahead of the lambda that reads it. The handle is assigned only when StartRoutine
  // returns, so the routine may use it after its first wait but not before.
  engine::RoutineHandle self;
  auto selfStopper = [&]() -> engine::Routine {
    journal.push_back("before");
    host.StartRoutine(CountFrames(journal, 0));  // runs to its end at once
    co_await engine::NextFrame();
    host.StopRoutine(self);
    journal.push_back("after stop");  // the running step finishes up to its next wait
    co_await engine::NextFrame();
    journal.push_back("never");
  };
  Step();
  self = host.StartRoutine(selfStopper());
  Step(3);
  EXPECT_EQ(journal, (Journal{"before", "done 1", "after stop"}));
  EXPECT_EQ(Scene().Routines().RunningCount(), 0u);
}

TEST_F(Routines, ReservedSlotsServeTheRoutinesStartedLater) {
  engine::RoutineScheduler& routines = Scene().Routines();
  routines.Reserve(8);
  // Reserve may make more slots than asked for, so later checks compare with this count and not
  // with 8.
  size_t slots = routines.SlotCount();
  EXPECT_GE(slots, 8u);
  auto twoFrames = [](int& done) -> engine::Routine {
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    ++done;
  };
  int done = 0;
  std::vector<engine::RoutineHandle> handles;
  for (int i = 0; i < 8; ++i) handles.push_back(host.StartRoutine(twoFrames(done)));
  EXPECT_EQ(routines.SlotCount(), slots) << "no slot made while starting";
  for (size_t i = 0; i < handles.size(); ++i) {
    EXPECT_TRUE(routines.IsRunning(handles[i])) << i;
    for (size_t j = 0; j < i; ++j) EXPECT_FALSE(handles[i] == handles[j]) << i << " and " << j;
  }
  // Stopped before its first resume, this routine never reaches its increment, which leaves 7 of
  // the 8 to count.
  host.StopRoutine(handles[3]);
  Step(3);
  EXPECT_EQ(done, 7);
  EXPECT_EQ(routines.RunningCount(), 0u);
  // Reserving no more than there is changes nothing; the slots are reused afterwards.
  routines.Reserve(4);
  for (int i = 0; i < 8; ++i) host.StartRoutine(twoFrames(done));
  Step(3);
  // The 7 from the first round plus all 8 of the second.
  EXPECT_EQ(done, 15);
  EXPECT_EQ(routines.SlotCount(), slots);
}
