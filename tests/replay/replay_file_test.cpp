// The recording's file: what goes in comes back out, and a file that is not a recording is refused
// with the file and the field named.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "replay/content_fingerprint.h"
#include "replay/replay_file.h"
#include "replay/run_conditions.h"

namespace {

using replay::ReplayFile;

// Fills the recording that both ReplayFile tests start from. The spoiling cases below edit it by
// position, so the pointer press has to stay the first input and the op without a before state the
// first touch row.
ReplayFile Sample() {
  ReplayFile f;
  // Above 2147483647, so a seed squeezed through a signed 32-bit number would not come back equal.
  f.seed = 4000000000u;
  f.screenWidth = 1080, f.screenHeight = 1920;
  f.content = {{"stages/09_swing_gap.json", 0xfedcba9876543210ull}};
  f.tuning = {{"BonusLevelOn", "0"}, {"GlobalSpeedMultiplier", "1.10000002"}};
  f.tuningDelivered = true;
  f.store = {{"GoldCount", 80}, {"Nickname", std::string("Zoë")}};
  f.frames = 5;
  // Each entry is a number of frames and the length they share: 3 + 2 makes the 5 in frames, and
  // Parse refuses a file where the two disagree.
  f.frameTimes = {{3, 1.0f / 60.0f}, {2, 0.0123456f}};
  replay::InputRecord down;
  down.frame = 2, down.source = 1, down.pointer = {engine::PointerEvent::Type::Down, engine::PointerKind::Mouse, 0, {540.25f, 17.5f}};
  replay::InputRecord text;
  text.frame = 3, text.kind = replay::InputRecord::Kind::Text, text.text = "ab";
  f.input = {down, text};
  replay::TouchOp held;
  // With no before state this op takes the shorter row of 16 values; the next one adds the four
  // words of its before state and takes 20.
  held.frame = 4, held.count = 200, held.input.Phase = ToolScripts::TouchInput::TouchPhase::Moved;
  replay::TouchOp drawn;
  drawn.frame = 5, drawn.hasBefore = true, drawn.before = {{1, 2, 3, 0xffffffffu}};
  f.touchOps = {held, drawn};
  f.randomFixes = {{5, {{9, 8, 7, 6}}}};
  // The hash starts with a zero digit, which has to be written out, because a hash is accepted
  // only as 16 hexadecimal digits.
  f.checks = {{60, 0x0123456789abcdefull}};
  f.outcomes = {{7, 2, {"c00lguy", "Zoë"}, 80}};
  replay::PlayerRun run;
  run.levelId = 7, run.startFrame = 3, run.finishFrames = 0;
  replay::PoseSample pose;
  pose.stageIndex = 2, pose.stageId = 9, pose.x = 1.5f, pose.yaw = -90.0f, pose.body.arms[1].bend = 45.5f;
  run.poses = {pose};
  f.runs = {run};
  return f;
}

TEST(ReplayFile, EveryFieldSurvivesTheRoundTrip) {
  ReplayFile in = Sample();
  std::string error;
  std::optional<ReplayFile> out = ReplayFile::Parse(in.ToText(), "mem", &error);
  ASSERT_TRUE(out) << error;
  EXPECT_EQ(out->seed, in.seed);
  EXPECT_EQ(out->content, in.content);
  EXPECT_EQ(out->tuning, in.tuning);
  EXPECT_EQ(out->store, in.store);
  ASSERT_EQ(out->frameTimes.size(), 2u);
  // EXPECT_EQ is deliberate here: EXPECT_FLOAT_EQ would let a value pass that is up to 4 units in
  // the last place off.
  EXPECT_EQ(out->frameTimes[1].seconds, 0.0123456f) << "frame lengths come back bit for bit";
  ASSERT_EQ(out->input.size(), 2u);
  EXPECT_EQ(out->input[0].pointer.kind, engine::PointerKind::Mouse);
  EXPECT_EQ(out->input[0].pointer.position.x, 540.25f);
  EXPECT_EQ(out->input[1].text, "ab");
  ASSERT_EQ(out->touchOps.size(), 2u);
  EXPECT_EQ(out->touchOps[0].count, 200u);
  EXPECT_FALSE(out->touchOps[0].hasBefore);
  EXPECT_TRUE(out->touchOps[1].hasBefore);
  EXPECT_EQ(out->touchOps[1].before.s[3], 0xffffffffu);
  EXPECT_EQ(out->randomFixes[0].after.s[0], 9u);
  EXPECT_EQ(out->checks[0].hash, 0x0123456789abcdefull);
  EXPECT_EQ(out->outcomes, in.outcomes);
  ASSERT_EQ(out->runs.size(), 1u);
  ASSERT_EQ(out->runs[0].poses.size(), 1u);
  EXPECT_EQ(out->runs[0].poses[0].stageId, 9);
  EXPECT_FLOAT_EQ(out->runs[0].poses[0].yaw, -90.0f);
  EXPECT_FLOAT_EQ(out->runs[0].poses[0].body.arms[1].bend, 45.5f);
}

TEST(ReplayFile, AMalformedFileIsRefusedNamingTheFileAndTheField) {
  struct Case {
    const char* what;
    // Edits the parsed JSON and not its text, so the file stays valid JSON and the refusal has to
    // come from the checks on the fields.
    std::function<void(nlohmann::json&)> spoil;
    const char* expected;
  };
  // Several rows are off by just one: frames becomes 6 while the frame times cover 5, a touch row
  // drops to 15 values where 16 or 20 are allowed, and a pose list is left with 34 numbers where
  // 35 make a pose.
  const Case cases[] = {
      {"not a recording", [](nlohmann::json& j) { j["format"] = "a shopping list"; }, "mem: field format:"},
      {"another version", [](nlohmann::json& j) { j["version"] = 99; }, "field version: recorded by format version 99"},
      {"missing seed", [](nlohmann::json& j) { j.erase("seed"); }, "field seed: missing"},
      {"seed of the wrong kind", [](nlohmann::json& j) { j["seed"] = "seven"; }, "field seed: expected a whole number"},
      {"frames not covered", [](nlohmann::json& j) { j["frames"] = 6; }, "field frameTimes: covers 5 frames"},
      {"unknown pointer event", [](nlohmann::json& j) { j["input"][0][2] = "wiggle"; }, "field input[0][2]: expected down"},
      {"short touch row", [](nlohmann::json& j) { j["touchOps"][0].erase(3); }, "field touchOps[0]: expected 16 or 20"},
      {"bad hash", [](nlohmann::json& j) { j["checks"][0][1] = "xyz"; }, "field checks[0][1]: expected 16 hexadecimal"},
      {"torn pose", [](nlohmann::json& j) { j["runs"][0]["poses"].erase(0); }, "field runs[0].poses: expected 35 numbers"},
      {"a name that is not text", [](nlohmann::json& j) { j["outcomes"][0]["finishOrder"][1] = 3; },
       "field outcomes[0].finishOrder[1]: expected a text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nlohmann::json j = nlohmann::json::parse(Sample().ToText());
    c.spoil(j);
    std::string error;
    EXPECT_FALSE(ReplayFile::Parse(j.dump(), "mem", &error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    // A match at position 0 means that the message starts with the name handed to Parse.
    EXPECT_EQ(error.rfind("mem: ", 0), 0u) << error;
  }
  // Text that is cut off cannot be parsed, so there is no field to name and the message gives the
  // file alone. The same string then goes to Read, and comparing it whole shows that the old
  // message is replaced, not added to.
  std::string error;
  EXPECT_FALSE(ReplayFile::Parse("{\"format\":", "cut.replay", &error));
  EXPECT_EQ(error, "cut.replay: not a JSON text");
  EXPECT_FALSE(ReplayFile::Read("/nonexistent/x.replay", &error));
  EXPECT_EQ(error, "/nonexistent/x.replay: cannot be read");
}

TEST(ReplayConditions, DifferencesNameTheFilesAndTheValues) {
  replay::ContentFingerprint::Files recorded = {{"a.json", 1}, {"b.json", 2}, {"c.json", 3}};
  replay::ContentFingerprint::Files now = {{"a.json", 1}, {"b.json", 5}, {"d.json", 4}};
  EXPECT_EQ(replay::ContentFingerprint::Differences(recorded, recorded), "");
  // b.json went from 2 to 5, d.json is only in the current set and c.json only in the recorded
  // one. a.json is equal in both and so is left out.
  EXPECT_EQ(replay::ContentFingerprint::Differences(recorded, now), "changed: b.json; added: d.json; removed: c.json");

  replay::RunConditions::Tuning before = {{"BonusLevelOn", "0"}, {"MaxAiPower", "90"}, {"Old", "1"}};
  replay::RunConditions::Tuning after = {{"BonusLevelOn", "1"}, {"MaxAiPower", "90"}, {"New", "2"}};
  EXPECT_EQ(replay::RunConditions::TuningDifferences(before, before), "");
  // Unlike the content's differences, a changed value is quoted from both sides. MaxAiPower is 90
  // in both and is left out, and a name found on one side only is reported without its value.
  EXPECT_EQ(replay::RunConditions::TuningDifferences(before, after),
            "BonusLevelOn recorded \"0\", now \"1\"; New is not in the recording; Old is no longer a tuning value");
}

}  // namespace
