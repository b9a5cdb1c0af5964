/*
 * Checks how a JSON record becomes a struct, and the exact error text a caller gets when it can't.
 * LoadStage is the model loader: it parses the text, reads each field into a StageDef through a
 * RecordReader, and ends with Finish, which hands back either the struct or the errors gathered on
 * the way. Most tests feed LoadStage a text and compare fields or messages. The last one drives a
 * RecordReader directly, to see what a failed read leaves behind and how the error list is capped.
 */
#include "engine/json/record_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/json/json_file.h"

namespace {

using engine::json::Presence;
using engine::json::RecordReader;

enum class MoveType { run, swing, rope };

struct Move {
  MoveType type = MoveType::run;
  float speed = 0;
  bool loop = false;
};

// A stage-like definition: defaults live in the struct, as in every content definition.
struct StageDef {
  // Required in LoadStage, so the -1 never reaches a caller: if the read fails, Finish returns
  // errors in place of the struct.
  int stageId = -1;
  std::string name;
  float length = 10.0f;
  double weight = 1.0;
  engine::Vec3 offset;
  engine::Color tint;
  std::vector<Move> movement;
  std::vector<int> nextIds;
  struct Camera {
    engine::Vec2 angle{30, 0};
    float distance = 5;
  } camera;
};

// Just a label: the text comes from each test, and this path is what the error lines start with.
constexpr const char* kFile = "content/stages/hammer.json";

engine::Result<StageDef> LoadStage(const std::string& text) {
  auto document = engine::json::Parse(text, kFile);
  // Without a document there are no fields to read, so the parse error comes back alone.
  if (!document) return document.AsFailure();
  RecordReader r(*document, kFile);
  StageDef def;
  r.Required("stageId", def.stageId);
  r.Required("name", def.name);
  r.Optional("length", def.length);
  r.Optional("weight", def.weight);
  r.Optional("offset", def.offset);
  r.Optional("tint", def.tint);
  r.List("nextIds", def.nextIds, Presence::Optional);
  // The nested reader adds the "camera." prefix to its errors. "angle" is required only once a
  // camera object is present; a record without one passes and keeps {30, 0} and 5.
  r.Object("camera", [&](RecordReader& c) {
    c.Required("angle", def.camera.angle);
    c.Optional("distance", def.camera.distance);
  }, Presence::Optional);
  // The index goes unused because the reader itself puts it in the path, as in
  // "movement[2].speed".
  r.Array("movement", [&](RecordReader& m, size_t) {
    Move move;
    m.Enum("type", move.type, {{"run", MoveType::run}, {"swing", MoveType::swing}, {"rope", MoveType::rope}});
    // The range check runs only if a number was read. Otherwise speed is still 0, and "slow" would
    // earn "must be above 0" on top of "expected a number".
    if (m.Required("speed", move.speed) && move.speed <= 0) m.Fail("speed", "must be above 0");
    m.Optional("loop", move.loop);
    // Stored even when a field of the move failed, since Finish then drops the whole def.
    def.movement.push_back(move);
  });
  return r.Finish(std::move(def));
}

TEST(RecordReader, ReadsEveryFieldOfAGoodRecord) {
  auto stage = LoadStage(R"({
    "stageId": 4, "name": "hammer", "length": 42.5, "offset": [1, 2.5, -3], "tint": [1, 0.5, 0],
    "nextIds": [5, 6.0], "camera": {"angle": [45, 10]},
    "movement": [{"type": "run", "speed": 3}, {"type": "swing", "speed": 1.5, "loop": true}]
  })");
  ASSERT_TRUE(stage.Ok()) << stage.Error();
  EXPECT_EQ(stage->stageId, 4);
  EXPECT_EQ(stage->name, "hammer");
  EXPECT_FLOAT_EQ(stage->length, 42.5f);
  EXPECT_DOUBLE_EQ(stage->weight, 1.0);  // absent: default kept
  EXPECT_FLOAT_EQ(stage->offset.z, -3.0f);
  EXPECT_FLOAT_EQ(stage->tint.g, 0.5f);
  // The record gives tint three numbers; alpha still comes out as 1.
  EXPECT_FLOAT_EQ(stage->tint.a, 1.0f);
  // 6.0 has no fraction and passes as an integer, while 1.5 is refused in the error cases below.
  EXPECT_EQ(stage->nextIds, (std::vector<int>{5, 6}));
  EXPECT_FLOAT_EQ(stage->camera.angle.x, 45.0f);
  EXPECT_FLOAT_EQ(stage->camera.distance, 5.0f);
  ASSERT_EQ(stage->movement.size(), 2u);
  EXPECT_EQ(stage->movement[1].type, MoveType::swing);
  EXPECT_TRUE(stage->movement[1].loop);
}

TEST(RecordReader, NamesTheFileAndTheFieldPathOfEachError) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Has no braces, so a case can wrap it and append the one field it spoils.
  const std::string base = R"("stageId": 1, "name": "n", "movement": [])";
  const std::vector<Case> cases = {
      {R"({"name": "n", "movement": []})", R"(field "stageId": required field is missing)"},
      {R"({"stageId": "1", "name": "n", "movement": []})", R"(field "stageId": expected an integer)"},
      {R"({"stageId": 1.5, "name": "n", "movement": []})", R"(field "stageId": expected an integer)"},
      {R"({"stageId": 3000000000, "name": "n", "movement": []})", R"(field "stageId": integer out of range)"},
      {"{" + base + R"(, "length": "long"})", R"(field "length": expected a number)"},
      {"{" + base + R"(, "length": 1e300})", R"(field "length": number out of range)"},
      {"{" + base + R"(, "weight": null})", R"(field "weight": expected a number)"},
      {"{" + base + R"(, "offset": [1, 2]})", R"(field "offset": expected an array of 3 numbers)"},
      {"{" + base + R"(, "tint": [1, 0, "red"]})", R"(field "tint": expected an array of 3 or 4 numbers)"},
      {"{" + base + R"(, "nextIds": [1, "two"]})", R"(field "nextIds[1]": expected an integer)"},
      {"{" + base + R"(, "camera": []})", R"(field "camera": expected an object)"},
      {"{" + base + R"(, "camera": {"angle": 3}})", R"(field "camera.angle": expected an array of 2 numbers)"},
      {R"({"stageId": 1, "name": "n", "movement": {}})", R"(field "movement": expected an array)"},
      {R"({"stageId": 1, "name": "n", "movement": [{"type": "run", "speed": 1}, 7]})",
       R"(field "movement[1]": expected an object)"},
      {R"({"stageId": 1, "name": "n", "movement": [{"type": "run", "speed": 1}, {"type": "run", "speed": 2},
          {"type": "run", "speed": "fast"}]})",
       R"(field "movement[2].speed": expected a number)"},
      {R"({"stageId": 1, "name": "n", "movement": [{"type": "walk", "speed": 1}]})",
       R"(field "movement[0].type": expected one of "run", "swing", "rope")"},
      {R"({"stageId": 1, "name": "n", "movement": [{"type": "run", "speed": -1}]})",
       R"(field "movement[0].speed": must be above 0)"},
      {R"({"stageId": 1, "name": "n", "movement": [{"type": "run", "speed": 1, "loop": 1}]})",
       R"(field "movement[0].loop": expected true or false)"},
      {"[1, 2]", "expected an object"},
  };
  for (const Case& c : cases) {
    auto stage = LoadStage(c.text);
    ASSERT_FALSE(stage.Ok()) << c.text;
    // Compares the whole text, so a second, unexpected error line fails the case too.
    EXPECT_EQ(stage.Error(), std::string(kFile) + ": " + c.error) << c.text;
  }
}

TEST(RecordReader, CollectsEveryErrorOfARecord) {
  auto stage = LoadStage(R"({"stageId": "x", "movement": [{"speed": "slow"}, {"type": "rope", "speed": 2}]})");
  ASSERT_FALSE(stage.Ok());
  // The lines follow the order of the read calls in LoadStage, not of the text, so the missing
  // name comes before the movement errors. The valid second move adds none.
  EXPECT_EQ(stage.Error(),
            "content/stages/hammer.json: field \"stageId\": expected an integer\n"
            "content/stages/hammer.json: field \"name\": required field is missing\n"
            "content/stages/hammer.json: field \"movement[0].type\": required field is missing\n"
            "content/stages/hammer.json: field \"movement[0].speed\": expected a number");
}

TEST(RecordReader, AMalformedFileIsOneErrorWithItsPosition) {
  auto stage = LoadStage("{\"stageId\": 1,\n \"name\": }");
  ASSERT_FALSE(stage.Ok());
  // rfind from position 0 tests for a prefix, which leaves the parser's own wording open. Column
  // 10 of the second line is the closing brace, where a value was due.
  EXPECT_EQ(stage.Error().rfind("content/stages/hammer.json: line 2, column 10: ", 0), 0u) << stage.Error();
}

TEST(RecordReader, AWrongTypeLeavesTheDefaultAndAnErrorCapKeepsTheFirstLines) {
  engine::json::Value value = engine::json::Value::parse(R"({"speed": "fast", "list": [1, 2]})");
  RecordReader r(value, "f.json");
  float speed = 2.0f;
  std::vector<int> list{9};
  EXPECT_FALSE(r.Optional("speed", speed));
  EXPECT_FLOAT_EQ(speed, 2.0f);
  EXPECT_TRUE(r.List("list", list));
  // The 9 is gone: a list that reads well replaces the old contents.
  EXPECT_EQ(list, (std::vector<int>{1, 2}));
  // With the "speed" error above this makes 31 errors: 20 are kept and the other 11 are only
  // counted.
  for (int i = 0; i < 30; ++i) r.Fail("f" + std::to_string(i), "bad");
  EXPECT_EQ(r.Errors().size(), 20u);
  EXPECT_EQ(r.Errors().front(), R"(f.json: field "speed": expected a number)");
  EXPECT_NE(r.ErrorText().find("f.json: and 11 more errors"), std::string::npos);
  EXPECT_FALSE(r.Finish(1).Ok());
}

}  // namespace
