// The animator's state machines: triggers, conditions, crossfades, exit times, any-state
// transitions, layer weights, Play and the state info it reports.

#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <limits>

#include "animator_fixture.h"

namespace {

using animtest::AnimatorTest;
using animtest::LogCapture;
using engine::Animator;

// Two states joined both ways by one trigger.
constexpr const char* kPingPong = R"({
  "parameters": [{"name": "Go", "type": "trigger"}],
  "layers": [{"name": "base", "weight": 1, "states": [
    {"name": "A", "length": 1, "transitions": [{"to": "B", "conditions": [{"parameter": "Go"}]}]},
    {"name": "B", "length": 1, "transitions": [{"to": "A", "conditions": [{"parameter": "Go"}]}]}]}]})";

TEST_F(AnimatorTest, TriggerFiresOneTransitionAndIsConsumed) {
  Animator& a = Make(kPingPong);
  a.SetTrigger("Go");
  EXPECT_TRUE(a.GetBool("Go"));
  a.Evaluate(0.1f);
  EXPECT_EQ(StateOf(a, 0), "B");
  EXPECT_FALSE(a.GetBool("Go"));
  // Consumed: B's own transition on the same trigger does not fire afterwards.
  Run(a, 5);
  EXPECT_EQ(StateOf(a, 0), "B");

  a.SetTrigger("Go");
  a.ResetTrigger("Go");
  Run(a, 3);
  EXPECT_EQ(StateOf(a, 0), "B");
}

TEST_F(AnimatorTest, TriggerWaitsForATransitionThatCanTakeIt) {
  Animator& a = Make(R"({
    "parameters": [{"name": "Go", "type": "trigger"}],
    "layers": [{"name": "base", "weight": 1, "states": [
      {"name": "Clip", "length": 1, "loop": false,
       "transitions": [{"to": "Next", "exitTime": 0.5, "conditions": [{"parameter": "Go"}]}]},
      {"name": "Next", "length": 1}]}]})");
  a.SetTrigger("Go");
  Run(a, 4);  // normalised time 0.4: the exit time holds the transition back
  EXPECT_EQ(StateOf(a, 0), "Clip");
  EXPECT_TRUE(a.GetBool("Go"));
  Run(a, 2);
  EXPECT_EQ(StateOf(a, 0), "Next");
  EXPECT_FALSE(a.GetBool("Go"));
}

TEST_F(AnimatorTest, EveryLayerSeesATriggerInTheUpdateThatConsumesIt) {
  Animator& a = Make(R"({
    "parameters": [{"name": "Finish", "type": "trigger"}],
    "layers": [
      {"name": "one", "weight": 1, "states": [{"name": "Busy", "length": 1}, {"name": "Rest", "length": 1}],
       "anyStateTransitions": [{"to": "Rest", "conditions": [{"parameter": "Finish"}]}]},
      {"name": "two", "states": [{"name": "Busy", "length": 1}, {"name": "Rest", "length": 1}],
       "anyStateTransitions": [{"to": "Rest", "conditions": [{"parameter": "Finish"}]}]}]})");
  a.SetTrigger("Finish");
  a.Evaluate(0.1f);
  EXPECT_EQ(StateOf(a, 0), "Rest");
  EXPECT_EQ(StateOf(a, 1), "Rest");
  EXPECT_FALSE(a.GetBool("Finish"));
}

constexpr const char* kToggle = R"({
  "parameters": [{"name": "On", "type": "bool"}],
  "layers": [{"name": "base", "weight": 1, "states": [
    {"name": "Off", "length": 1, "transitions": [{"to": "On", "duration": 0.2, "conditions": [{"parameter": "On"}]}]},
    {"name": "On", "length": 2,
     "transitions": [{"to": "Off", "conditions": [{"parameter": "On", "mode": "false"}]}]}]}]})";

TEST_F(AnimatorTest, BoolTransitionCrossfadesIntoItsDestination) {
  Animator& a = Make(kToggle);
  Run(a, 3);
  EXPECT_EQ(StateOf(a, 0), "Off");

  a.SetBool("On", true);
  a.Evaluate(0.1f);
  ASSERT_TRUE(a.IsInTransition(0));
  EXPECT_EQ(StateOf(a, 0), "Off");  // the source stays current until the fade is done
  EXPECT_TRUE(a.GetNextStateInfo(0).IsName("On"));
  EXPECT_FLOAT_EQ(a.TransitionProgress(0), 0.0f);
  a.Evaluate(0.1f);
  EXPECT_FLOAT_EQ(a.TransitionProgress(0), 0.5f);
  EXPECT_FLOAT_EQ(a.GetNextStateInfo(0).normalizedTime, 0.05f);
  a.Evaluate(0.1f);
  EXPECT_FALSE(a.IsInTransition(0));
  EXPECT_EQ(StateOf(a, 0), "On");
  EXPECT_FALSE(a.GetNextStateInfo(0).valid);
  EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(0).normalizedTime, 0.1f);

  a.SetBool("On", false);
  a.Evaluate(0.1f);  // no duration: at once
  EXPECT_EQ(StateOf(a, 0), "Off");
  EXPECT_FALSE(a.IsInTransition(0));
}

TEST_F(AnimatorTest, ConditionsAreLookedAtAgainOnlyAfterACrossfade) {
  Animator& a = Make(kToggle);
  a.SetBool("On", true);
  a.Evaluate(0.1f);
  a.SetBool("On", false);  // changes its mind mid-fade
  a.Evaluate(0.1f);
  EXPECT_TRUE(a.GetNextStateInfo(0).IsName("On"));
  a.Evaluate(0.1f);  // the fade ends, and in the same update its destination's own transitions run
  EXPECT_EQ(StateOf(a, 0), "Off");
  EXPECT_FALSE(a.IsInTransition(0));
}

struct ConditionCase {
  const char* condition;
  std::function<void(Animator&)> set;
  bool fires;
};

TEST_F(AnimatorTest, ConditionModes) {
  const ConditionCase cases[] = {
      {R"({"parameter": "F", "mode": "greater", "threshold": 0.5})", [](Animator& a) { a.SetFloat("F", 0.6f); }, true},
      {R"({"parameter": "F", "mode": "greater", "threshold": 0.5})", [](Animator& a) { a.SetFloat("F", 0.5f); }, false},
      {R"({"parameter": "F", "mode": "less", "threshold": 0.5})", [](Animator& a) { a.SetFloat("F", 0.4f); }, true},
      {R"({"parameter": "F", "mode": "less", "threshold": 0.5})", [](Animator& a) { a.SetFloat("F", 0.5f); }, false},
      {R"({"parameter": "F", "mode": "equals", "threshold": 3})", [](Animator& a) { a.SetFloat("F", 3.0f); }, true},
      {R"({"parameter": "F", "mode": "equals", "threshold": 3})", [](Animator& a) { a.SetFloat("F", 3.01f); }, false},
      {R"({"parameter": "F", "mode": "notEquals", "threshold": 3})", [](Animator& a) { a.SetFloat("F", -1.0f); }, true},
      {R"({"parameter": "F", "mode": "notEquals", "threshold": 3})", [](Animator& a) { a.SetFloat("F", 3.0f); }, false},
      {R"({"parameter": "I", "mode": "equals", "threshold": 2})", [](Animator& a) { a.SetInteger("I", 2); }, true},
      {R"({"parameter": "I", "mode": "greater", "threshold": 2})", [](Animator& a) { a.SetInteger("I", 2); }, false},
      {R"({"parameter": "B"})", [](Animator& a) { a.SetBool("B", true); }, true},
      {R"({"parameter": "B", "mode": "true"})", [](Animator&) {}, false},
      {R"({"parameter": "B", "mode": "false"})", [](Animator&) {}, true},
      {R"({"parameter": "B", "mode": "false"})", [](Animator& a) { a.SetBool("B", true); }, false},
      {R"({"parameter": "T"})", [](Animator& a) { a.SetTrigger("T"); }, true},
      {R"({"parameter": "T", "mode": "trigger"})", [](Animator&) {}, false},
  };
  for (const ConditionCase& c : cases) {
    SCOPED_TRACE(c.condition);
    Animator& a = Make(std::string(R"({"parameters": [{"name": "F", "type": "float"}, {"name": "I", "type": "int"},
        {"name": "B", "type": "bool"}, {"name": "T", "type": "trigger"}],
      "layers": [{"name": "base", "weight": 1, "states": [
        {"name": "A", "length": 1, "transitions": [{"to": "B", "conditions": [)") +
                       c.condition + R"(]}]}, {"name": "B", "length": 1}]}]})");
    c.set(a);
    a.Evaluate(0.1f);
    EXPECT_EQ(StateOf(a, 0), c.fires ? "B" : "A");
  }
}

// Float equality is the engine's approximate equality, at its edges too.
TEST_F(AnimatorTest, FloatEqualityConditionsFollowApproximately) {
  const float denorm = std::numeric_limits<float>::denorm_min();
  const std::pair<float, float> cases[] = {  // value, threshold
      {3.0f, 3.0f}, {3.0000021f, 3.0f}, {3.0000041f, 3.0f}, {-7.0f, -7.0000038f}, {1e6f, 1000000.9f},
      {1e6f, 1000001.5f}, {0.0f, 0.0f}, {-0.0f, 0.0f}, {7 * denorm, 0.0f}, {8 * denorm, 0.0f},
      {0.0f, 9 * denorm}, {NAN, 0.0f}, {INFINITY, 5.0f}, {-1.0f, 19.0f}};
  for (auto [value, threshold] : cases) {
    SCOPED_TRACE(testing::Message() << value << " vs " << threshold);
    std::string t = fmt::format("{:.9g}", threshold);
    Animator& a = Make(R"({"parameters": [{"name": "F", "type": "float"}],
      "layers": [{"name": "base", "weight": 1, "states": [
        {"name": "A", "length": 1, "transitions": [
          {"to": "Same", "conditions": [{"parameter": "F", "mode": "equals", "threshold": )" + t + R"(}]},
          {"to": "Other", "conditions": [{"parameter": "F", "mode": "notEquals", "threshold": )" + t + R"(}]}]},
        {"name": "Same", "length": 1}, {"name": "Other", "length": 1}]}]})");
    a.SetFloat("F", value);
    a.Evaluate(0.1f);
    EXPECT_EQ(StateOf(a, 0), engine::Approximately(value, threshold) ? "Same" : "Other");
  }
}

TEST_F(AnimatorTest, AllConditionsOfATransitionMustHold) {
  Animator& a = Make(R"({"parameters": [{"name": "X", "type": "bool"}, {"name": "Y", "type": "bool"}],
    "layers": [{"name": "base", "weight": 1, "states": [
      {"name": "A", "length": 1, "transitions": [{"to": "B", "conditions": [{"parameter": "X"}, {"parameter": "Y"}]}]},
      {"name": "B", "length": 1}]}]})");
  a.SetBool("X", true);
  Run(a, 2);
  EXPECT_EQ(StateOf(a, 0), "A");
  a.SetBool("Y", true);
  a.Evaluate(0.1f);
  EXPECT_EQ(StateOf(a, 0), "B");
}

TEST_F(AnimatorTest, ExitTimeOfAClipAndOfALoop) {
  Animator& a = Make(R"({"parameters": [{"name": "Leave", "type": "bool"}],
    "layers": [
      {"name": "clip", "weight": 1, "states": [
        {"name": "Clip", "length": 1, "loop": false, "transitions": [{"to": "After", "exitTime": 0.75}]},
        {"name": "After", "length": 1}]},
      {"name": "loop", "states": [
        {"name": "Loop", "length": 1,
         "transitions": [{"to": "After", "exitTime": 0.5, "conditions": [{"parameter": "Leave"}]}]},
        {"name": "After", "length": 1}]}]})");
  Run(a, 7, 0.1f);  // 0.7
  EXPECT_EQ(StateOf(a, 0), "Clip");
  a.SetBool("Leave", true);  // the loop has passed 0.5 already: it leaves at 1.5, not now
  a.Evaluate(0.1f);
  EXPECT_EQ(StateOf(a, 0), "After");
  EXPECT_EQ(StateOf(a, 1), "Loop");
  Run(a, 6, 0.1f);  // 1.4
  EXPECT_EQ(StateOf(a, 1), "Loop");
  Run(a, 2, 0.1f);
  EXPECT_EQ(StateOf(a, 1), "After");
}

TEST_F(AnimatorTest, AnyStateTransitionToSelfOnlyWhenAllowed) {
  Animator& a = Make(R"({"parameters": [{"name": "Hold", "type": "bool"}, {"name": "Again", "type": "trigger"}],
    "layers": [{"name": "base", "weight": 1, "states": [{"name": "A", "length": 1}, {"name": "B", "length": 1}],
      "anyStateTransitions": [
        {"to": "B", "conditions": [{"parameter": "Hold"}]},
        {"to": "B", "offset": 0.25, "canTransitionToSelf": true, "conditions": [{"parameter": "Again"}]}]}]})");
  a.SetBool("Hold", true);
  Run(a, 4);
  // Entered once, then left alone although the condition still holds.
  EXPECT_EQ(StateOf(a, 0), "B");
  EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(0).normalizedTime, 0.3f);
  a.SetTrigger("Again");
  a.Evaluate(0.1f);
  EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(0).normalizedTime, 0.25f);
}

constexpr const char* kTwoLayers = R"({"parameters": [{"name": "Go", "type": "bool"}],
  "layers": [
    {"name": "base", "weight": 1, "states": [{"name": "Idle", "length": 1}]},
    {"name": "upper", "weight": 0.25, "defaultState": "Wait", "states": [
      {"name": "Swing Loop", "length": 2},
      {"name": "Wait", "length": 1, "transitions": [{"to": "Swing Loop", "duration": 0.5, "conditions": [{"parameter": "Go"}]}]}]}]})";

TEST_F(AnimatorTest, LayerWeights) {
  Animator& a = Make(kTwoLayers);
  EXPECT_EQ(a.LayerCount(), 2);
  EXPECT_EQ(a.GetLayerIndex("upper"), 1);
  EXPECT_EQ(a.GetLayerIndex("missing"), -1);
  EXPECT_FLOAT_EQ(a.GetLayerWeight(0), 1.0f);
  EXPECT_FLOAT_EQ(a.GetLayerWeight(1), 0.25f);
  EXPECT_EQ(StateOf(a, 1), "Wait");  // the authored default, not the first state

  const std::pair<float, float> writes[] = {{0.5f, 0.5f}, {1.5f, 1.0f}, {-2.0f, 0.0f}, {NAN, 0.0f}};
  for (auto [written, read] : writes) {
    a.SetLayerWeight(0, written);
    EXPECT_FLOAT_EQ(a.GetLayerWeight(0), read) << written;
  }
  a.SetLayerWeight(7, 1.0f);  // out of range: ignored
  EXPECT_FLOAT_EQ(a.GetLayerWeight(7), 0.0f);

  // A layer of weight 0 still runs its state machine.
  a.SetLayerWeight(1, 0.0f);
  a.SetBool("Go", true);
  a.Evaluate(0.1f);
  EXPECT_TRUE(a.GetNextStateInfo(1).IsName("Swing Loop"));
}

TEST_F(AnimatorTest, PlayShowsTheStateAtTheGivenNormalisedTime) {
  Animator& a = Make(kTwoLayers);
  a.SetBool("Go", true);
  a.Evaluate(0.1f);
  ASSERT_TRUE(a.IsInTransition(1));

  a.Play("Swing Loop", 1, 0.7f);  // cancels the crossfade
  EXPECT_FALSE(a.IsInTransition(1));
  EXPECT_TRUE(a.GetCurrentStateInfo(1).IsName("Swing Loop"));
  EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(1).normalizedTime, 0.7f);
  a.Evaluate(0.1f);  // the update after Play shows exactly that time
  EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(1).normalizedTime, 0.7f);
  a.Evaluate(0.1f);  // and advances from there (length 2)
  EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(1).normalizedTime, 0.75f);

  a.Play(Animator::StringToHash("Wait"));  // layer -1: the first layer that has it
  EXPECT_EQ(StateOf(a, 1), "Wait");
  EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(1).normalizedTime, 0.0f);
}

TEST_F(AnimatorTest, PlayOfAnUnknownStateWarnsAndChangesNothing) {
  Animator& a = Make(kTwoLayers);
  LogCapture log;
  a.Play("Swing Loop", 0, 0.5f);  // exists, but on another layer
  a.Play("Nowhere");
  EXPECT_EQ(StateOf(a, 0), "Idle");
  EXPECT_EQ(StateOf(a, 1), "Wait");
  EXPECT_TRUE(log.Contains("no state \"Swing Loop\" on layer 0"));
  EXPECT_TRUE(log.Contains("no state \"Nowhere\""));
}

TEST_F(AnimatorTest, MotionTagIsReportedOnlyOnTaggedStates) {
  Animator& a = Make(R"({"parameters": [{"name": "Off", "type": "bool"}],
    "layers": [{"name": "base", "weight": 1, "states": [
      {"name": "Climb Exit", "tag": "Motion", "length": 1,
       "transitions": [{"to": "Climb", "duration": 0.2, "conditions": [{"parameter": "Off"}]}]},
      {"name": "Climb", "tag": "Motionless", "length": 1},
      {"name": "Plain", "length": 1}]}]})");
  constexpr int kMotion = engine::AnimatorHash("Motion");
  EXPECT_TRUE(a.GetCurrentStateInfo(0).IsTag("Motion"));
  EXPECT_TRUE(a.GetCurrentStateInfo(0).IsTag(kMotion));
  a.SetBool("Off", true);
  a.Evaluate(0.1f);
  EXPECT_TRUE(a.GetCurrentStateInfo(0).IsTag(kMotion));  // fading out, still current
  EXPECT_FALSE(a.GetNextStateInfo(0).IsTag(kMotion));
  Run(a, 2);
  EXPECT_FALSE(a.GetCurrentStateInfo(0).IsTag(kMotion));
  a.Play("Plain", 0);
  EXPECT_FALSE(a.GetCurrentStateInfo(0).IsTag(kMotion));
  EXPECT_TRUE(a.GetCurrentStateInfo(0).IsTag(""));
  EXPECT_FALSE(a.GetCurrentStateInfo(5).IsTag(""));  // no such layer: nothing matches
}

TEST_F(AnimatorTest, ParameterAccessByNameAndById) {
  Animator& a = Make(R"({"parameters": [{"name": "Forward", "type": "float"}, {"name": "DanceId", "type": "float", "default": -1},
      {"name": "Count", "type": "int", "default": 4}, {"name": "OnRope", "type": "bool", "default": true}],
    "layers": [{"name": "base", "states": [{"name": "A", "length": 1}]}]})");
  EXPECT_FLOAT_EQ(a.GetFloat("DanceId"), -1.0f);
  EXPECT_EQ(a.GetInteger("Count"), 4);
  EXPECT_TRUE(a.GetBool("OnRope"));
  constexpr int kForward = Animator::StringToHash("Forward");
  a.SetFloat(kForward, 0.75f);
  EXPECT_FLOAT_EQ(a.GetFloat("Forward"), 0.75f);
  EXPECT_TRUE(a.HasParameter(kForward));
  EXPECT_FALSE(a.HasParameter("Backward"));

  LogCapture log;
  a.SetFloat("Backward", 1.0f);
  a.SetBool("Forward", true);  // wrong type: the float keeps its value
  EXPECT_FLOAT_EQ(a.GetFloat("Forward"), 0.75f);
  EXPECT_FLOAT_EQ(a.GetFloat("OnRope"), 0.0f);
  EXPECT_TRUE(log.Contains("no parameter \"Backward\""));
  EXPECT_TRUE(log.Contains("parameter \"Forward\" is not a bool"));
  EXPECT_TRUE(log.Contains("parameter \"OnRope\" is not a float"));
}

TEST_F(AnimatorTest, WithoutAControllerTheAnimatorIsInert) {
  Animator& a = Create("bare").AddComponent<Animator>();
  LogCapture log;
  a.SetFloat("Forward", 1.0f);
  a.SetTrigger("Finish");
  a.Play("Idle");
  a.SetLayerWeight(0, 1.0f);
  a.SetApplyRootMotion(true);
  Step(3);
  EXPECT_EQ(a.LayerCount(), 0);
  EXPECT_FLOAT_EQ(a.GetFloat("Forward"), 0.0f);
  EXPECT_FALSE(a.GetCurrentStateInfo(0).valid);
  EXPECT_EQ(a.DeltaPosition(), engine::Vec3::Zero());
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(AnimatorTest, ACopyStartsFromTheControllersDefaults) {
  Animator& a = Make(kToggle);
  a.SetApplyRootMotion(true);
  a.SetBool("On", true);
  Run(a, 5);
  ASSERT_EQ(StateOf(a, 0), "On");
  engine::GameObject& copy = Scene().Instantiate(a.Owner());
  Animator* b = copy.GetComponent<Animator>();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Controller(), a.Controller());
  EXPECT_TRUE(b->ApplyRootMotion());
  EXPECT_FALSE(b->GetBool("On"));
  EXPECT_EQ(StateOf(*b, 0), "Off");
}

TEST_F(AnimatorTest, TheFrameLoopStepsTheAnimatorByTheFrameTime) {
  Animator& a = Make(kToggle);
  a.SetBool("On", true);
  Step(1);  // set before the frame's late update: seen in the same frame
  EXPECT_TRUE(a.IsInTransition(0));
  StepSeconds(0.5f);
  EXPECT_EQ(StateOf(a, 0), "On");
  a.Owner().SetActive(false);  // an inactive animator does not advance
  float t = a.GetCurrentStateInfo(0).normalizedTime;
  Step(10);
  EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(0).normalizedTime, t);
}

}  // namespace
