#include "util/basic_coroutine_handler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/routine/routine_scheduler.h"
#include "engine/scene/scene.h"
#include "support/scene_test.h"

using ToolScripts::BasicCoroutineHandler;

namespace {

using Journal = std::vector<std::string>;

// Marks the frame phases in a journal, so callbacks can be placed between them; `onUpdate` runs
// once, in the next Update.
class PhaseMarker : public engine::Component {
 public:
  explicit PhaseMarker(Journal& journal) : journal_(&journal) {}
  void FixedUpdate() override { journal_->push_back("FixedUpdate"); }
  void Update() override {
    journal_->push_back("Update");
    if (auto hook = std::exchange(onUpdate, {})) hook();
  }
  void LateUpdate() override { journal_->push_back("LateUpdate"); }

  std::function<void()> onUpdate;

 private:
  Journal* journal_;
};

class HandlerTest : public testsupport::SceneTest {
 protected:
  HandlerTest() {
    BasicCoroutineHandler::Instance.Reset();
    handlerObject = &Create("handler");
    handler = &handlerObject->AddComponent<BasicCoroutineHandler>();
  }
  ~HandlerTest() override { engine::Time::SetTimeScale(1.0f); }

  uint64_t Frame() const { return engine::Time::FrameCount(); }

  engine::GameObject* handlerObject;
  BasicCoroutineHandler* handler;
};

// One per-frame call of UpdateForSeconds.
struct Call {
  uint64_t frame;
  float value;
};

}  // namespace

TEST_F(HandlerTest, WaitUntilTestsFromTheNextFrameAndCompletesInTheFirstFalseFrame) {
  // Already false: still not at once, but one frame later, after one evaluation.
  int evaluations = 0;
  uint64_t completedFrame = 0;
  uint64_t startFrame = Frame();
  handler->WaitUntil([&] { return ++evaluations, false; }, [&] { completedFrame = Frame(); });
  EXPECT_EQ(evaluations, 0);
  EXPECT_EQ(completedFrame, 0u);
  Step();
  EXPECT_EQ(evaluations, 1);
  EXPECT_EQ(completedFrame, startFrame + 1);

  // Holds for a while: once per frame while true, completion in the frame it turns false.
  bool waiting = true;
  evaluations = 0;
  completedFrame = 0;
  handler->WaitUntil([&] { return ++evaluations, waiting; }, [&] { completedFrame = Frame(); });
  Step(5);
  EXPECT_EQ(evaluations, 5);
  EXPECT_EQ(completedFrame, 0u);
  waiting = false;
  Step();
  EXPECT_EQ(completedFrame, Frame());
  Step(3);
  EXPECT_EQ(evaluations, 6) << "the condition is not tested after completion";
}

TEST_F(HandlerTest, UpdateForSecondsAtSixtyFramesPerSecond) {
  std::vector<Call> calls;
  uint64_t completedFrame = 0;
  uint64_t startFrame = Frame();
  handler->UpdateForSeconds(0.2f, [&](float t) { calls.push_back({Frame(), t}); }, [&] { completedFrame = Frame(); });
  EXPECT_TRUE(calls.empty());
  Step(20);
  ASSERT_GE(calls.size(), 12u);
  ASSERT_LE(calls.size(), 13u);  // 12 frames of 1/60 s sum to 0.2 give or take a rounding
  EXPECT_EQ(calls.front().frame, startFrame + 1);
  for (size_t i = 1; i < calls.size(); ++i) {
    EXPECT_GT(calls[i].value, calls[i - 1].value) << "call " << i;
    EXPECT_EQ(calls[i].frame, calls[i - 1].frame + 1) << "call " << i;
  }
  EXPECT_EQ(calls.back().value, 0.2f);
  EXPECT_EQ(completedFrame, calls.back().frame);
}

TEST_F(HandlerTest, UpdateForSecondsDurationsAndTimeScales) {
  struct Case {
    float sec;
    float timeScale;
    size_t minCalls, maxCalls;
  };
  const Case cases[] = {
      {0.0f, 1.0f, 1, 1},     // one call with 0, one frame after the start
      {-1.0f, 1.0f, 1, 1},    // a negative duration is no time at all
      {1.0f / 60, 1.0f, 1, 2},
      {0.5f, 1.0f, 30, 31},
      {0.2f, 0.5f, 24, 25},   // elapsed time is scaled game time
      {0.2f, 2.0f, 6, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sec " << c.sec << ", time scale " << c.timeScale);
    engine::Time::SetTimeScale(c.timeScale);
    std::vector<Call> calls;
    uint64_t completedFrame = 0;
    int completions = 0;
    uint64_t startFrame = Frame();
    handler->UpdateForSeconds(c.sec, [&](float t) { calls.push_back({Frame(), t}); },
                              [&] { completedFrame = Frame(), ++completions; });
    Step(80);
    ASSERT_GE(calls.size(), c.minCalls);
    ASSERT_LE(calls.size(), c.maxCalls);
    float sec = c.sec < 0 ? 0.0f : c.sec;
    EXPECT_EQ(calls.front().frame, startFrame + 1);
    for (const Call& call : calls) {
      EXPECT_GE(call.value, 0.0f);
      EXPECT_LE(call.value, sec);
    }
    EXPECT_EQ(calls.back().value, sec);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completedFrame, calls.back().frame);
  }
}

// The handler readies its duration routines when it wakes: as many as it readied, running at once,
// take neither a scheduler slot nor a coroutine frame from the heap, through either entry point.
TEST_F(HandlerTest, TheReadiedDurationRoutinesStartWithoutAllocating) {
  engine::RoutineScheduler& routines = Scene().Routines();
  size_t slots = routines.SlotCount();
  uint64_t frames = engine::Routine::FramesFromHeap();
  int steps = 0, completions = 0;
  for (int i = 0; i < BasicCoroutineHandler::kReadyForSeconds; ++i) {
    ToolScripts::FloatAction step = [&steps](float) { ++steps; };
    ToolScripts::Action done = [&completions] { ++completions; };
    if (i % 2) handler->UpdateForSeconds(0.05f, step, done);
    else ToolScripts::Timed::ForSeconds(nullptr, 0.05f, step, done, "test");
  }
  EXPECT_EQ(routines.RunningCount(), static_cast<size_t>(BasicCoroutineHandler::kReadyForSeconds));
  EXPECT_EQ(routines.SlotCount(), slots);
  EXPECT_EQ(engine::Routine::FramesFromHeap(), frames);
  Step(10);
  EXPECT_EQ(completions, BasicCoroutineHandler::kReadyForSeconds);
  EXPECT_GE(steps, 3 * BasicCoroutineHandler::kReadyForSeconds);
}

TEST_F(HandlerTest, UpdateWhileIsHandedOutUnstartedAndStopsWithItsHandler) {
  std::vector<float> elapsed;
  engine::Routine routine = handler->UpdateWhile([&](float t) { return elapsed.push_back(t), true; });
  Step(3);
  EXPECT_TRUE(elapsed.empty()) << "nothing runs until the routine is started";

  // Started on another component, it still belongs to the handler's lifetime.
  Journal unused;
  auto& other = Create("other").AddComponent<PhaseMarker>(unused);
  other.StartRoutine(std::move(routine));
  Step(3);
  ASSERT_EQ(elapsed.size(), 3u);
  EXPECT_NEAR(elapsed[2], 3.0f / 60, 1e-6);
  Scene().Destroy(*handlerObject);
  Step(3);
  EXPECT_EQ(elapsed.size(), 3u);
}

TEST_F(HandlerTest, WaitForSecondsCountsScaledGameTime) {
  for (float scale : {1.0f, 0.5f, 2.0f}) {
    SCOPED_TRACE(testing::Message() << "time scale " << scale);
    engine::Time::SetTimeScale(scale);
    double start = engine::Time::GameTimeAsDouble();
    double firedAt = -1;
    double before = -1;  // game time of the frame before the callback
    handler->WaitForSeconds(0.5f, [&] { firedAt = engine::Time::GameTimeAsDouble(); });
    while (firedAt < 0 && Frame() < 1000) {
      before = engine::Time::GameTimeAsDouble();
      Step();
    }
    ASSERT_GE(firedAt, 0);
    EXPECT_GE(firedAt - start, 0.5 - 1e-6);
    EXPECT_LT(before - start, 0.5 - 1e-6);
  }
}

TEST_F(HandlerTest, OneShotCallbacksLandInTheirFramePhase) {
  Journal journal;
  auto& marker = Create("marker").AddComponent<PhaseMarker>(journal);
  // Six frames of 1/60 s empty the accumulator of 0.02 s steps: the next frame has no physics
  // step, the one after has one.
  Step(6);
  journal.clear();

  handler->WaitForEndOfFrame([&] { journal.push_back("EndOfFrame"); });
  handler->WaitForFixedUpdate([&] { journal.push_back("AfterPhysicsStep"); });
  Step(2);
  EXPECT_EQ(journal, (Journal{"Update", "LateUpdate", "EndOfFrame",  //
                              "FixedUpdate", "AfterPhysicsStep", "Update", "LateUpdate"}));

  // Asked for during a frame, the end-of-frame call comes after that same frame's LateUpdate.
  journal.clear();
  marker.onUpdate = [&] { handler->WaitForEndOfFrame([&] { journal.push_back("EndOfFrame"); }); };
  Step();
  EXPECT_EQ(journal, (Journal{"FixedUpdate", "Update", "LateUpdate", "EndOfFrame"}));
}

TEST_F(HandlerTest, SecondHandlerDestroysItsOwnObject) {
  engine::GameObject& second = Create("second");
  second.AddComponent<BasicCoroutineHandler>();
  EXPECT_EQ(BasicCoroutineHandler::Instance.Get(), handler);
  Step();
  EXPECT_EQ(Scene().Find("second"), nullptr);
  EXPECT_EQ(BasicCoroutineHandler::Instance.Get(), handler);

  // A handler on its way out counts as absent: its successor, made in the same frame, takes over.
  Scene().Destroy(*handlerObject);
  auto& successor = Create("successor").AddComponent<BasicCoroutineHandler>();
  EXPECT_EQ(BasicCoroutineHandler::Instance.Get(), &successor);
  Step();
  EXPECT_NE(Scene().Find("successor"), nullptr);
  EXPECT_EQ(BasicCoroutineHandler::Instance.Get(), &successor);
}

TEST_F(HandlerTest, RoutinesEndSilentlyWithTheHandlersObject) {
  enum class End { Deactivate, Destroy };
  for (End end : {End::Deactivate, End::Destroy}) {
    SCOPED_TRACE(end == End::Deactivate ? "deactivated" : "destroyed");
    BasicCoroutineHandler::Instance.Reset();
    handlerObject = &Create("handler");
    handler = &handlerObject->AddComponent<BasicCoroutineHandler>();
    Journal calls;
    handler->WaitForSeconds(0.1f, [&] { calls.push_back("WaitForSeconds"); });
    handler->WaitForEndOfFrame([&] { calls.push_back("WaitForEndOfFrame"); });
    handler->WaitForFixedUpdate([&] { calls.push_back("WaitForFixedUpdate"); });
    handler->WaitUntil([&] { return calls.push_back("condition"), false; }, [&] { calls.push_back("WaitUntil"); });
    handler->UpdateForSeconds(0.1f, [&](float) { calls.push_back("step"); }, [&] { calls.push_back("done"); });
    if (end == End::Deactivate)
      handlerObject->SetActive(false);
    else
      Scene().Destroy(*handlerObject);  // takes effect at the end of the frame; nothing runs before
    Step(30);
    EXPECT_EQ(calls, Journal{});
    if (end == End::Deactivate) {
      handlerObject->SetActive(true);
      Step(30);
      EXPECT_EQ(calls, Journal{}) << "reactivation does not revive stopped routines";
    } else {
      EXPECT_FALSE(BasicCoroutineHandler::Instance);
    }
  }
}

TEST_F(HandlerTest, AbsentCallbacksAreTolerated) {
  std::vector<std::string> warnings;
  auto oldSink = engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
    if (level == engine::LogLevel::Warning) warnings.emplace_back(text);
  });
  size_t running = Scene().Routines().RunningCount();
  handler->WaitForSeconds(0.1f, {});
  handler->WaitForEndOfFrame({});
  handler->WaitForFixedUpdate({});
  EXPECT_EQ(Scene().Routines().RunningCount(), running) << "a one-shot wait without a callback starts nothing";
  EXPECT_TRUE(warnings.empty());

  // No completion: the routines just end.
  handler->WaitUntil([] { return false; });
  handler->UpdateForSeconds(0.05f, [](float) {});
  // No per-frame callback: UpdateForSeconds still waits out its time.
  uint64_t timedOut = 0;
  handler->UpdateForSeconds(0.05f, {}, [&] { timedOut = Frame(); });
  // No condition: a warning, and the wait is over one frame later.
  uint64_t noCondition = 0;
  uint64_t startFrame = Frame();
  handler->WaitUntil({}, [&] { noCondition = Frame(); });
  Step(10);
  engine::Log::SetSink(oldSink);
  EXPECT_EQ(Scene().Routines().RunningCount(), running);
  EXPECT_EQ(noCondition, startFrame + 1);
  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_GE(timedOut, startFrame + 3);
  EXPECT_LE(timedOut, startFrame + 4);
}
