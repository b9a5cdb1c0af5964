// A layer that found nothing to take looks at its transitions again only when its state or a
// parameter they read changes. These tests check that this never hides a transition that the
// plain rule (look at every update) would take.

#include <random>
#include <string>
#include <vector>

#include "animator_fixture.h"
#include "engine/core/assets.h"

namespace {

using animtest::AnimatorTest;
using animtest::LogCapture;
using engine::Animator;

constexpr const char* kSettle = R"({
  "parameters": [{"name": "Speed", "type": "float"}, {"name": "Hit", "type": "trigger"},
                 {"name": "Spin", "type": "bool"}],
  "layers": [{"name": "base", "weight": 1, "states": [
    {"name": "Rest", "length": 1, "transitions": [
      {"to": "Walk", "conditions": [{"parameter": "Speed", "mode": "greater", "threshold": 0.5}]},
      {"to": "Jump", "conditions": [{"parameter": "Hit"}]}]},
    {"name": "Walk", "length": 1, "transitions": [
      {"to": "Rest", "conditions": [{"parameter": "Speed", "mode": "less", "threshold": 0.5}]}]},
    {"name": "Jump", "length": 1, "transitions": [{"to": "Rest", "conditions": [{"parameter": "Hit"}]}]},
    {"name": "Spin", "length": 1}],
   "anyStateTransitions": [
     {"to": "Spin", "offset": 0.5, "canTransitionToSelf": true, "conditions": [{"parameter": "Spin"}]}]}]})";

constexpr int kSpeed = Animator::StringToHash("Speed");

TEST_F(AnimatorTest, AConditionThatComesTrueAfterTheLayerSettledFiresInThatUpdate) {
  Animator& a = Make(kSettle);
  a.SetFloat(kSpeed, 0.25f);  // a change that still leaves every condition false
  Run(a, 5);
  EXPECT_EQ(StateOf(a, 0), "Rest");
  a.SetFloat(kSpeed, 0.75f);
  a.Evaluate(0.1f);
  EXPECT_EQ(StateOf(a, 0), "Walk");
  a.SetFloat(kSpeed, 0.75f);  // the same value again: nothing to see
  Run(a, 3);
  EXPECT_EQ(StateOf(a, 0), "Walk");
  a.SetFloat("Speed", 0.0f);
  a.Evaluate(0.1f);
  EXPECT_EQ(StateOf(a, 0), "Rest");
}

TEST_F(AnimatorTest, ATriggerSetTwiceFiresOnceAndASettledLayerSeesItSetAgain) {
  Animator& a = Make(kSettle);
  Run(a, 3);
  a.SetTrigger("Hit");
  a.SetTrigger("Hit");
  a.Evaluate(0.1f);
  EXPECT_EQ(StateOf(a, 0), "Jump");
  EXPECT_FALSE(a.GetBool("Hit"));
  Run(a, 3);  // Jump's own transition on Hit settles with the trigger clear
  EXPECT_EQ(StateOf(a, 0), "Jump");
  a.SetTrigger("Hit");
  a.Evaluate(0.1f);
  EXPECT_EQ(StateOf(a, 0), "Rest");
  EXPECT_FALSE(a.GetBool("Hit"));
}

TEST_F(AnimatorTest, PlayIntoAStateWhoseTransitionAlreadyHoldsLeavesOnTheNextUpdate) {
  Animator& a = Make(kSettle);
  Run(a, 3);  // settled in Rest, Speed 0 all along
  a.Play("Walk", 0, 0.2f);
  a.Evaluate(0.1f);
  EXPECT_EQ(StateOf(a, 0), "Rest");
}

TEST_F(AnimatorTest, AHeldAnyStateTransitionToSelfRestartsEveryUpdate) {
  Animator& a = Make(kSettle);
  a.SetBool("Spin", true);
  for (int i = 0; i < 4; ++i) {
    a.Evaluate(0.1f);
    EXPECT_EQ(StateOf(a, 0), "Spin");
    EXPECT_FLOAT_EQ(a.GetCurrentStateInfo(0).normalizedTime, 0.5f) << "update " << i;
  }
}

// The racers' controller driven by a random script, twice: `lazy` as the game drives it, and
// `eager` with every parameter written to another value and back before each update, which
// makes each of its layers look at its transitions in every update. Both must agree exactly.
class Script {
 public:
  explicit Script(const engine::AnimatorController& c) : c_(c) {}

  void Drive(Animator& a, std::mt19937& rng) const {
    std::uniform_int_distribution<size_t> pick(0, c_.parameters.size() - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int n = percent(rng) % 3; n > 0; --n) Change(a, c_.parameters[pick(rng)], rng);
    if (percent(rng) < 3) {  // now and then a pose is played straight away, as the swing does
      std::uniform_int_distribution<size_t> layer(0, c_.layers.size() - 1);
      const engine::AnimatorLayer& l = c_.layers[layer(rng)];
      std::uniform_int_distribution<size_t> state(0, l.states.size() - 1);
      a.Play(l.states[state(rng)].name, c_.FindLayer(l.name), 0.25f);
    }
  }

  /// Writes every parameter to another value and back: no value changes.
  void Touch(Animator& a) const {
    for (const engine::AnimatorParameter& p : c_.parameters) {
      int id = p.nameHash;
      switch (p.type) {
        case engine::AnimatorParameterType::Float: {
          float v = a.GetFloat(id);
          a.SetFloat(id, v + 1.0f);
          a.SetFloat(id, v);
          break;
        }
        case engine::AnimatorParameterType::Int: {
          int v = a.GetInteger(id);
          a.SetInteger(id, v + 1);
          a.SetInteger(id, v);
          break;
        }
        case engine::AnimatorParameterType::Bool:
          a.SetBool(id, !a.GetBool(id));
          a.SetBool(id, !a.GetBool(id));
          break;
        case engine::AnimatorParameterType::Trigger:
          if (a.GetBool(id)) {
            a.ResetTrigger(id);
            a.SetTrigger(id);
          } else {
            a.SetTrigger(id);
            a.ResetTrigger(id);
          }
          break;
      }
    }
  }

 private:
  static void Change(Animator& a, const engine::AnimatorParameter& p, std::mt19937& rng) {
    std::uniform_int_distribution<int> value(-1, 19);
    switch (p.type) {
      case engine::AnimatorParameterType::Float: {
        // Around the authored thresholds: 0, 0.01 and the dance numbers.
        const float steps[] = {0.0f, 0.005f, 0.02f, 1.0f};
        float v = p.name == "DanceId" ? static_cast<float>(value(rng)) : steps[static_cast<size_t>(value(rng) + 1) % 4];
        a.SetFloat(p.nameHash, v);
        break;
      }
      case engine::AnimatorParameterType::Int: a.SetInteger(p.nameHash, value(rng)); break;
      case engine::AnimatorParameterType::Bool: a.SetBool(p.nameHash, !a.GetBool(p.nameHash)); break;
      case engine::AnimatorParameterType::Trigger: a.SetTrigger(p.nameHash); break;
    }
  }

  const engine::AnimatorController& c_;
};

TEST_F(AnimatorTest, LookingOnlyAfterAChangeTakesTheSameTransitionsAsLookingEveryUpdate) {
  auto load = engine::LoadAnimatorController(engine::Assets::Path("animators/character.json"));
  ASSERT_TRUE(load.Ok()) << load.error;
  Animator& lazy = Create("lazy").AddComponent<Animator>();
  Animator& eager = Create("eager").AddComponent<Animator>();
  lazy.SetController(load.controller);
  eager.SetController(load.controller);
  Script script(*load.controller);
  std::mt19937 rngLazy(7), rngEager(7);
  const float steps[] = {1.0f / 60.0f, 1.0f / 30.0f, 0.1f, 0.0f};
  int transitions = 0;
  for (int frame = 0; frame < 6000; ++frame) {
    script.Drive(lazy, rngLazy);
    script.Drive(eager, rngEager);
    script.Touch(eager);
    float dt = steps[frame % 7 == 6 ? 3 : frame % 3];
    lazy.Evaluate(dt);
    eager.Evaluate(dt);
    for (int l = 0; l < lazy.LayerCount(); ++l) {
      SCOPED_TRACE(testing::Message() << "frame " << frame << ", layer " << l);
      ASSERT_EQ(lazy.CurrentStateIndex(l), eager.CurrentStateIndex(l)) << StateOf(eager, l);
      ASSERT_EQ(lazy.NextStateIndex(l), eager.NextStateIndex(l));
      ASSERT_EQ(lazy.GetCurrentStateInfo(l).normalizedTime, eager.GetCurrentStateInfo(l).normalizedTime);
      ASSERT_EQ(lazy.TransitionProgress(l), eager.TransitionProgress(l));
      transitions += lazy.IsInTransition(l) ? 1 : 0;
    }
    ASSERT_EQ(lazy.GetBool("Finish"), eager.GetBool("Finish")) << "frame " << frame;
  }
  EXPECT_GT(transitions, 500);  // the script does reach the layers' states
}

TEST_F(AnimatorTest, ACopiedControllerRunsOnItsOwnStatesAndABrokenOneLeavesTheAnimatorInert) {
  auto original = animtest::Controller(kSettle);
  auto copy = std::make_shared<engine::AnimatorController>(*original);
  copy->layers[0].states[0].transitions[0].conditions[0].threshold = 2.0f;
  Animator& a = Make(kSettle);
  a.SetController(copy);
  a.SetFloat(kSpeed, 0.75f);
  a.Evaluate(0.1f);
  EXPECT_EQ(StateOf(a, 0), "Rest");  // the copy's threshold, not the original's
  a.SetFloat(kSpeed, 2.5f);
  a.Evaluate(0.1f);
  EXPECT_EQ(StateOf(a, 0), "Walk");

  auto broken = std::make_shared<engine::AnimatorController>(*original);
  broken->layers[0].states[0].transitions[0].destination = 9;
  LogCapture log;
  a.SetController(broken);
  a.Evaluate(0.1f);
  EXPECT_EQ(a.Controller(), nullptr);
  EXPECT_EQ(a.LayerCount(), 0);
  EXPECT_TRUE(log.Contains("do not hold together")) << (log.lines.empty() ? "" : log.lines.front());
}

}  // namespace
