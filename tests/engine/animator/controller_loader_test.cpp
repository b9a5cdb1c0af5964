// Controllers as content: the racers' controller file, and how broken files are reported.

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "animator_fixture.h"
#include "engine/core/assets.h"

namespace {

using animtest::AnimatorTest;
using animtest::LogCapture;
using engine::Animator;
using engine::AnimatorControllerLoad;
using engine::AnimatorParameterType;

// Racer content shared by both halves of the tests: the character tests load this file as it is,
// and the broken-file tests edit its text in memory and write the result elsewhere, so the content
// itself stays unchanged.
const std::string kCharacterPath = engine::Assets::Path("animators/character.json");

// Reads the whole file through the stream buffer, so line ends and spacing reach the text searches
// as the stream delivers them. A file that does not open gives an empty string rather than an
// error, and the callers' find then has nothing to match.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// --- the racers' controller -------------------------------------------------------------------

class CharacterControllerTest : public AnimatorTest {
 protected:
  // Loads the shipped controller afresh for each test, so parameters and states set by one test do
  // not reach the next. A failed ASSERT here makes gtest skip the test body, which keeps the tests
  // from using a null animator.
  void SetUp() override {
    LogCapture log;
    AnimatorControllerLoad load = engine::LoadAnimatorController(kCharacterPath);
    ASSERT_TRUE(load.Ok()) << load.error;
    // Content must load without any log output, warnings included. The front() after the check is
    // evaluated only on failure, when there is at least one line to show.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    controller = load.controller;
    animator = &Create("racer").AddComponent<Animator>();
    animator->SetController(controller);
  }
  /// Makes `layer` the only one of weight 1, as the racers' animation switcher does.
  void ShowOnly(int layer) {
    // Writes every layer's weight, not just the chosen one, so the layer shown by an earlier call
    // drops back to 0 when a test moves from one layer to the next.
    for (int i = 0; i < animator->LayerCount(); ++i) animator->SetLayerWeight(i, i == layer ? 1.0f : 0.0f);
  }
  std::string State(int layer) const { return std::string(animator->GetCurrentStateInfo(layer).name); }
  bool Motion(int layer) const { return animator->GetCurrentStateInfo(layer).IsTag("Motion"); }

  // The loaded data, kept beside the running animator so tests can compare live results with the
  // authored layers, states and parameters.
  std::shared_ptr<const engine::AnimatorController> controller;
  // Not owned here: the component belongs to the object created in SetUp. Null until the load has
  // succeeded.
  Animator* animator = nullptr;
};

// Pins the names, types and layer order that other code addresses by string or number. The tests
// below use bare layer numbers, such as 2 for climbForward and 6 for swing, so reordering layers
// in the file breaks them too.
TEST_F(CharacterControllerTest, CarriesTheVocabulary) {
  const std::pair<const char*, AnimatorParameterType> parameters[] = {
      {"Forward", AnimatorParameterType::Float},     {"Turn", AnimatorParameterType::Float},
      {"DanceId", AnimatorParameterType::Float},     {"Finish", AnimatorParameterType::Trigger},
      {"IsForwardClimb", AnimatorParameterType::Bool}, {"IsUpClimb", AnimatorParameterType::Bool},
      {"OnLadder", AnimatorParameterType::Bool},     {"OnRope", AnimatorParameterType::Bool},
      {"OnRamp", AnimatorParameterType::Bool},       {"OnZipline", AnimatorParameterType::Bool},
      {"IsFalling", AnimatorParameterType::Bool},    {"StartSwing", AnimatorParameterType::Bool},
      {"OnSwing", AnimatorParameterType::Bool}};
  for (auto [name, type] : parameters) {
    int i = controller->FindParameter(engine::AnimatorHash(name));
    // A lookup that fails gives a negative index. The ASSERT has to stop the test here, because
    // the cast to size_t below would turn -1 into a huge index.
    ASSERT_GE(i, 0) << name;
    EXPECT_EQ(controller->parameters[static_cast<size_t>(i)].type, type) << name;
  }
  // The default must lie outside the dance ids, which start at 0: a default of 0 would already
  // name "Dance 0".
  EXPECT_FLOAT_EQ(animator->GetFloat("DanceId"), -1.0f);

  const char* moveLayers[] = {"run", "unbalancedRun", "climbForward", "climbUp", "dance",
                              "rope", "swing", "ramp", "zipline", "ladder"};
  ASSERT_EQ(animator->LayerCount(), 10);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(animator->GetLayerIndex(moveLayers[i]), i);
    // Only layer 0, "run", starts with weight 1; the other nine start at 0 until something raises
    // them.
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(i), i == 0 ? 1.0f : 0.0f) << i;
  }
  EXPECT_EQ(State(0), "Idle");
  EXPECT_GE(controller->FindState(6, engine::AnimatorHash("Swing Loop")), 0);
}

// The tag marks exactly the states whose authored motion should carry the racer.
TEST_F(CharacterControllerTest, MotionTagsSitOnTheStatesThatCarryMotion) {
  std::set<std::string> tagged;
  for (const engine::AnimatorLayer& layer : controller->layers)
    for (const engine::AnimatorState& s : layer.states) {
      // Compares in both directions: a state that moves without the tag fails, and so does a
      // tagged state whose displacement is zero.
      bool moves = s.Displacement().SqrMagnitude() > 0.0f;
      EXPECT_EQ(s.tag == "Motion", moves) << s.name;
      if (s.tag == "Motion") tagged.insert(s.name);
    }
  // The check above would still pass if a state lost both its tag and its motion. This fixed list
  // catches that, and also a new moving state that nobody listed.
  EXPECT_EQ(tagged, (std::set<std::string>{"Climb Forward Enter", "Climb Forward Exit", "Climb Up Exit", "Rope Exit",
                                           "Ramp Land", "Zipline Jump", "Zipline Land", "Ladder Enter", "Ladder Exit"}));
}

TEST_F(CharacterControllerTest, RunningLeavesIdleAndFinishReturnsToLocomotion) {
  animator->SetFloat("Forward", 0.5f);
  StepSeconds(0.5f);
  EXPECT_EQ(State(0), "Run");
  animator->SetFloat("Forward", 0.0f);
  StepSeconds(0.5f);
  EXPECT_EQ(State(0), "Idle");
  // Puts layer 0 back at the start of Idle, so the second half begins from a known state with
  // "Forward" and "Finish" set together.
  animator->Play("Idle", 0);
  animator->SetFloat("Forward", 1.0f);
  animator->SetTrigger("Finish");
  StepSeconds(0.5f);
  EXPECT_EQ(State(0), "Run");
  // GetBool also reads triggers. False means that "Finish" is no longer pending, so this one
  // request cannot set off a second transition later.
  EXPECT_FALSE(animator->GetBool("Finish"));
}

// Entry, loop and exit of each move that climbs on and off; the exits hand back to rest either by
// themselves or on "Finish".
TEST_F(CharacterControllerTest, MoveLayersWalkThroughEntryLoopAndExit) {
  // One row per move: the layer, the bool that starts and ends it, and the four states in the
  // order the layer visits them, with rest last.
  struct Move {
    int layer;
    const char* flag;
    const char* enter;
    const char* loop;
    const char* exit;
    const char* rest;
  };
  const Move moves[] = {
      {2, "IsForwardClimb", "Climb Forward Enter", "Climb Forward", "Climb Forward Exit", "Climb Forward Ready"},
      {3, "IsUpClimb", "Climb Up Enter", "Climb Up", "Climb Up Exit", "Climb Up Ready"},
      {5, "OnRope", "Rope Grab", "Rope Hang", "Rope Exit", "Rope Ready"},
      {8, "OnZipline", "Zipline Jump", "Zipline Ride", "Zipline Land", "Zipline Ready"},
      {9, "OnLadder", "Ladder Enter", "Ladder Climb", "Ladder Exit", "Ladder Ready"},
  };
  // All rows run on the same animator, so each one has to leave its flag false and its layer at
  // rest before the next begins.
  for (const Move& m : moves) {
    SCOPED_TRACE(m.flag);
    ShowOnly(m.layer);
    animator->SetBool(m.flag, true);
    StepSeconds(0.2f);
    // Motion is not checked for the entry because it differs by move: "Ladder Enter" carries the
    // tag, while "Rope Grab" and "Climb Up Enter" do not.
    EXPECT_EQ(State(m.layer), m.enter);
    // No parameter changes during this second, so the entry has to lead into the loop by itself
    // while the flag stays true.
    StepSeconds(1.0f);
    EXPECT_EQ(State(m.layer), m.loop);
    EXPECT_FALSE(Motion(m.layer));  // the path carries a racer in the loop, never the clip
    animator->SetBool(m.flag, false);
    StepSeconds(0.2f);
    EXPECT_EQ(State(m.layer), m.exit);
    EXPECT_TRUE(Motion(m.layer));
    // Gives an exit that ends by itself time to reach rest. The trigger then releases the exits
    // that wait for it, and a layer already at rest must stay there when it arrives.
    StepSeconds(1.0f);
    animator->SetTrigger("Finish");
    StepSeconds(0.3f);
    EXPECT_EQ(State(m.layer), m.rest);
  }
}

// The swing uses two flags: "StartSwing" begins the jump and "OnSwing" holds the loop. Clearing
// "OnSwing" alone gives the release, while "StartSwing" is still true.
TEST_F(CharacterControllerTest, SwingJumpHangReleaseAndLanding) {
  ShowOnly(6);
  animator->SetBool("StartSwing", true);
  StepSeconds(0.2f);
  EXPECT_EQ(State(6), "Swing Jump");
  animator->SetBool("OnSwing", true);
  StepSeconds(0.3f);
  EXPECT_EQ(State(6), "Swing Loop");
  // Enters the loop at 85% of its length. The first frame after Play shows exactly that time
  // without advancing it, which is why the check after one step can expect 0.85 itself.
  animator->Play("Swing Loop", 6, 0.85f);
  Step(1);
  EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo(6).normalizedTime, 0.85f);
  animator->SetBool("OnSwing", false);
  StepSeconds(0.3f);
  EXPECT_EQ(State(6), "Swing Release");
  // Cleared before the steps that lead to rest, so that the layer does not arrive in "Swing Ready"
  // with a jump still requested.
  animator->SetBool("StartSwing", false);
  animator->SetTrigger("Finish");
  StepSeconds(0.3f);
  EXPECT_EQ(State(6), "Swing Ready");
}

// Flight begins with "IsFalling" while "OnRamp" is still true, and landing begins when "OnRamp"
// clears while "IsFalling" is still true. The order in which the flags change is therefore part of
// what is tested.
TEST_F(CharacterControllerTest, RampSlideFlightAndLanding) {
  ShowOnly(7);
  animator->SetBool("OnRamp", true);
  StepSeconds(0.2f);
  EXPECT_EQ(State(7), "Ramp Slide");
  animator->SetBool("IsFalling", true);
  StepSeconds(0.2f);
  EXPECT_EQ(State(7), "Ramp Fly");
  animator->SetBool("OnRamp", false);  // the recorded course's "finished" point
  StepSeconds(0.2f);
  EXPECT_EQ(State(7), "Ramp Land");
  EXPECT_TRUE(Motion(7));
  // Both flags are false by the time "Finish" is set, so nothing asks the layer to leave "Ramp
  // Ready" again.
  animator->SetBool("IsFalling", false);
  animator->SetTrigger("Finish");
  StepSeconds(0.3f);
  EXPECT_EQ(State(7), "Ramp Ready");
}

TEST_F(CharacterControllerTest, DanceIdChoosesOneOfTwentyDances) {
  ShowOnly(4);
  std::set<std::string> poses;
  // Goes straight from one dance to the next without "Finish" or a rest between them, so a changed
  // id alone must be enough to switch. Half a second per id leaves time for the transition.
  for (int id = 0; id < 20; ++id) {
    animator->SetFloat("DanceId", static_cast<float>(id));
    StepSeconds(0.5f);
    EXPECT_EQ(State(4), "Dance " + std::to_string(id));
    // Collects the pose of the state that is really playing. Twenty different state names could
    // still share a pose, and the set's size would then fall below 20.
    poses.insert(controller->layers[4].states[static_cast<size_t>(animator->CurrentStateIndex(4))].pose);
  }
  EXPECT_EQ(poses.size(), 20u);
  animator->SetTrigger("Finish");  // the store preview's stop: "Finish", then DanceId -1
  // Without this the parameter would still hold 19 from the loop's last round and go on asking for
  // that dance.
  animator->SetFloat("DanceId", -1.0f);
  StepSeconds(0.5f);
  EXPECT_EQ(State(4), "Dance Ready");
  // A further second shows that rest is stable and that -1 starts no dance.
  StepSeconds(1.0f);
  EXPECT_EQ(State(4), "Dance Ready");
}

// --- broken files -----------------------------------------------------------------------------

class BrokenControllerTest : public ::testing::Test {
 protected:
  // Returns the path because the loader's messages begin with it, and the tests look for it there.
  std::string Write(const std::string& text) {
    // One file per test: ctest may run the tests of this binary side by side.
    std::string path = ::testing::TempDir() + "animator_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // loader opens the file. Opening also truncates, so a test that writes several copies leaves
    // nothing of the previous one.
    std::ofstream(path) << text;
    return path;
  }
};

TEST_F(BrokenControllerTest, ABrokenCopyOfTheContentNamesFileAndField) {
  // One edit to the content: the first occurrence of `from` becomes `to`. The text must therefore
  // occur in the file, and the field path in `error` depends on where it first occurs.
  struct Break {
    const char* from;
    const char* to;
    const char* error;  // expected in the message, after the file name
  };
  // Indices in the expected paths count from 0, so layers[9] is the tenth layer, "ladder".
  // Inserting a layer, state, transition or parameter ahead of one of these places shifts the
  // numbers, and the row must follow.
  const Break breaks[] = {
      {R"("to": "Ladder Exit")", R"("to": "Ladder Exi")",
       R"(field "layers[9].states[1].transitions[1].to": unknown state "Ladder Exi")"},
      {R"({"name": "OnRope", "type": "bool")", R"({"name": "OnRope", "type": "boolean")",
       R"(field "parameters[7].type": expected one of)"},
      {R"("length": 0.66)", R"("length": -1)", R"(field "layers[0].states[1].length": must be above 0)"},
      {R"({"parameter": "OnLadder"})", R"({"parameter": "OnLadder", "mode": "greater"})",
       R"(field "layers[9].states[0].transitions[0].conditions[0].mode": does not fit the parameter's type)"},
      {R"({"name": "Finish", "type": "trigger"},)", "", R"(conditions[0].parameter": unknown parameter "Finish")"},
      {R"("displacement": [0, 0, 1.2])", R"("displacement": [0, 0])",
       R"(field "layers[7].states[3].rootMotion.displacement": expected an array of 3 numbers)"},
      {R"("parameters": [)", R"("parameters": [[)", ": line "},  // not JSON: the position instead of a field
  };
  for (const Break& b : breaks) {
    SCOPED_TRACE(b.to);
    // Read again for each row, so that every copy holds a single fault and not those of earlier
    // rows as well.
    std::string text = ReadText(kCharacterPath);
    size_t at = text.find(b.from);
    // Content may be reworded without a thought for this table. Stopping here shows which row no
    // longer matches, where replace would throw on npos.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(b.from).size(), b.to);
    std::string path = Write(text);
    // A new capture for each row, so the last check cannot be met by a message logged for an
    // earlier one.
    LogCapture log;
    AnimatorControllerLoad load = engine::LoadAnimatorController(path);
    EXPECT_FALSE(load.Ok());
    EXPECT_NE(load.error.find(path + ": " ), std::string::npos) << load.error;
    EXPECT_NE(load.error.find(b.error), std::string::npos) << load.error;
    EXPECT_TRUE(log.Contains(b.error));
  }
}

TEST_F(BrokenControllerTest, AMissingFileIsAnError) {
  LogCapture log;
  AnimatorControllerLoad load = engine::LoadAnimatorController(::testing::TempDir() + "no_such_controller.json");
  EXPECT_FALSE(load.Ok());
  EXPECT_NE(load.error.find("no_such_controller.json"), std::string::npos);
  // The failure is logged exactly once, not once by the file reader and again by the loader.
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(BrokenControllerTest, AnUnknownFieldIsAWarningNotAnError) {
  std::string text = ReadText(kCharacterPath);
  // 13 is the length of the replaced text: 6 for the quoted name, 2 for colon and space, 5 for the
  // value. The first match decides the path expected below, layers[2].states[1].
  text.replace(text.find(R"("loop": false)"), 13, R"("lopo": false)");
  LogCapture log;
  AnimatorControllerLoad load = engine::LoadAnimatorController(Write(text));
  EXPECT_TRUE(load.Ok()) << load.error;
  // Must be an ASSERT, since the next check reads warnings[0]. It also shows that the one misspelt
  // name gives one warning and no follow-up messages.
  ASSERT_EQ(load.warnings.size(), 1u);
  EXPECT_NE(load.warnings[0].find(R"(field "layers[2].states[1].lopo": unknown field, ignored)"), std::string::npos)
      << load.warnings[0];
  EXPECT_TRUE(log.Contains("lopo"));
}

// Checks the file's shape cannot express: each row is a one-layer controller with one fault.
TEST(ControllerChecks, StructuralFaultsAreNamed) {
  // `layer` is the JSON of one layer object, which the loop wraps into a whole controller.
  struct Row {
    const char* layer;
    const char* error;
  };
  // Where two entries conflict, the path names the later one: with keys at 0.5 and then 0.2 the
  // message points to curve[1], and for a repeated state name it points to states[1].
  const Row rows[] = {
      {R"({"name": "l", "states": [{"name": "A", "length": 1}, {"name": "A", "length": 2}]})",
       R"(field "layers[0].states[1].name": "A" is used twice in the layer)"},
      {R"({"name": "l", "states": [{"name": "A", "length": 1, "transitions": [{"to": "A"}]}]})",
       R"(field "layers[0].states[0].transitions[0].conditions": needs a condition or an exitTime)"},
      {R"({"name": "l", "states": [{"name": "A", "length": 1}],
           "anyStateTransitions": [{"to": "A", "exitTime": 1, "conditions": [{"parameter": "T"}]}]})",
       R"(field "layers[0].anyStateTransitions[0].exitTime": any-state transitions cannot wait for an exit time)"},
      {R"({"name": "l", "states": [{"name": "A", "length": 1, "rootMotion": {"curve": [
           {"t": 0.5, "position": [0, 0, 1]}, {"t": 0.2, "position": [0, 0, 0]}]}}]})",
       R"(field "layers[0].states[0].rootMotion.curve[1].t": keys must be in time order)"},
      {R"({"name": "l", "states": [{"name": "A", "length": 1, "rootMotion": {"velocity": [0, 0, 1], "displacement": [0, 0, 1]}}]})",
       R"(field "layers[0].states[0].rootMotion": give exactly one of velocity, displacement, curve)"},
      {R"({"name": "l", "weight": 2, "states": [{"name": "A", "length": 1}]})",
       R"(field "layers[0].weight": must lie in [0, 1])"},
      {R"({"name": "l", "defaultState": "B", "states": [{"name": "A", "length": 1}]})",
       R"(field "layers[0].defaultState": unknown state "B")"},
      {R"({"name": "l", "states": [{"name": "A", "length": 1, "speed": -1}]})",
       R"(field "layers[0].states[0].speed": must be 0 or more)"},
      {R"({"name": "l", "states": [{"name": "A", "length": 1, "transitions": [{"to": "A", "offset": 1.5, "exitTime": 1}]}]})",
       R"(field "layers[0].states[0].transitions[0].offset": must lie in [0, 1])"},
      {R"({"name": "l", "states": []})", R"(field "layers[0].states": a layer needs at least one state)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.layer);
    // The wrapper declares trigger "T" so that a row can use it in a condition without adding an
    // unknown-parameter fault to the one under test.
    std::string json = std::string(R"({"parameters": [{"name": "T", "type": "trigger"}], "layers": [)") + row.layer + "]}";
    // Parses from memory; the second argument only supplies the name that messages begin with.
    AnimatorControllerLoad load = engine::ParseAnimatorController(json, "inline.json");
    EXPECT_FALSE(load.Ok());
    EXPECT_NE(load.error.find(std::string("inline.json: ") + row.error), std::string::npos) << load.error;
  }
  // Tested apart from the table because the wrapper there always supplies a layer.
  AnimatorControllerLoad load = engine::ParseAnimatorController(R"({"parameters": [], "layers": []})", "inline.json");
  EXPECT_NE(load.error.find(R"(field "layers": a controller needs at least one layer)"), std::string::npos) << load.error;
  // Field errors are reported together, one per line.
  load = engine::ParseAnimatorController(R"({"parameters": [{"name": "T", "type": "trigger", "default": 1},
      {"name": "F", "type": "float", "default": "zero"}], "layers": [{"name": "l", "states": [{"name": "A"}]}]})",
                                         "inline.json");
  // The three faults lie in both parameters and in a layer, so reading must go on past a bad
  // parameter and into the layers.
  EXPECT_NE(load.error.find(R"(field "parameters[0].default": a trigger starts clear)"), std::string::npos);
  EXPECT_NE(load.error.find(R"(field "parameters[1].default": expected a number)"), std::string::npos);
  EXPECT_NE(load.error.find(R"(field "layers[0].states[0].length": required field is missing)"), std::string::npos)
      << load.error;
}

}  // namespace
