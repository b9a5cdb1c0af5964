/*
 * Checks the JSON parser and file reader by the value they return and, for bad input, by the text
 * of the error. Errors start with the source name, and syntax faults add a line and column, both
 * counted from 1. Size and nesting limits are tested with generated text, file access with a
 * temporary folder.
 */
#include "engine/json/json_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using engine::json::Parse;
using engine::json::ReadFile;

TEST(JsonParse, ReadsValidText) {
  auto value = Parse(R"({"stageId": 3, "speed": 1.5, "moves": ["run", "swing"], "name": "Gr\u00fc\u00dfe"})", "t.json");
  ASSERT_TRUE(value.Ok()) << value.Error();
  EXPECT_EQ((*value)["stageId"], 3);
  EXPECT_EQ((*value)["moves"][1], "swing");
  EXPECT_EQ((*value)["name"], "Grüße");
  EXPECT_EQ(value.Error(), "");
}

TEST(JsonParse, MalformedTextNamesTheSourceLineAndColumn) {
  struct Case {
    std::string text;
    std::string position;
  };
  const std::vector<Case> cases = {
      // The position is where the parser gave up: here the line break after "tru".
      {"{\n  \"a\": 1,\n  \"b\": tru\n}", "line 3, column 11"},
      {"{\"a\": 1,}", "line 1, column 9"},
      {"[1, 2", "line 1, column 6"},  // just past the end
      {"", "line 1, column 1"},
      {"{\"a\": 1}\n\nx", "line 3, column 1"},
      {"{\"s\": \"\xff\"}", "line 1, column 8"},
  };
  for (const Case& c : cases) {
    auto value = Parse(c.text, "content/stages/hammer.json");
    ASSERT_FALSE(value.Ok()) << c.text;
    const std::string prefix = "content/stages/hammer.json: " + c.position + ": ";
    EXPECT_EQ(value.Error().substr(0, prefix.size()), prefix) << value.Error();
    EXPECT_GT(value.Error().size(), prefix.size()) << "says what is wrong";
    // The JSON library's own exception tag must not leak into the message.
    EXPECT_EQ(value.Error().find("json.exception"), std::string::npos) << value.Error();
  }
}

TEST(JsonParse, ANumberBeyondADoubleIsAnError) {
  // The largest double is about 1.8e308, so this must fail and not turn into infinity.
  auto value = Parse("{\"a\": 1e999}", "big.json");
  ASSERT_FALSE(value.Ok());
  EXPECT_EQ(value.Error().rfind("big.json: ", 0), 0u) << value.Error();
}

// Nesting is capped, so no loader ever walks a value deep enough to run out of stack; brackets
// inside strings do not count.
TEST(JsonParse, NestingBeyondTheCapIsAnErrorThatSaysWhere) {
  const int cap = engine::json::kMaxDepth;
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(engine::json::Parse(nested(cap), "ok.json"));
  // The escaped quote mustn't end the string, or the brackets after it would be counted.
  EXPECT_TRUE(engine::json::Parse("{\"a\": \"" + std::string(100000, '[') + "\\\"[{\"}", "strings.json"));
  for (int depth : {cap + 1, 100000}) {
    auto deep = engine::json::Parse(nested(depth), "deep.json");
    ASSERT_FALSE(deep) << depth;
    // Both depths give the same column, that of the first bracket past the cap.
    EXPECT_EQ(deep.Error(), "deep.json: line 1, column " + std::to_string(cap + 1) + ": nested deeper than " +
                                std::to_string(cap) + " levels");
  }
  // Replacing zero characters at the front inserts there, so 200000 spaces separate two objects
  // that nest just two deep.
  auto objects = engine::json::Parse(std::string(200000, ' ').replace(0, 0, "{\"a\":").append("{\"b\":1}}"), "o.json");
  EXPECT_TRUE(objects);
  auto huge = engine::json::Parse(std::string(engine::json::kMaxBytes + 1, ' '), "huge.json");
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.Error(), "huge.json: larger than 16 MiB; not read");
}

TEST(JsonReadFile, ReadsAFileAndNamesItWhenItCannot) {
  std::string pattern = (std::filesystem::temp_directory_path() / "json-test-XXXXXX").string();
  // mkdtemp fills in the X characters in place, so it needs the string's own writable buffer.
  std::filesystem::path dir = mkdtemp(pattern.data());
  std::ofstream(dir / "good.json") << R"({"levels": [0, 1]})";
  std::ofstream(dir / "bad.json") << "{\n\"levels\": [0 1]}";

  auto good = ReadFile((dir / "good.json").string());
  ASSERT_TRUE(good.Ok()) << good.Error();
  EXPECT_EQ((*good)["levels"].size(), 2u);

  const std::string bad = (dir / "bad.json").string();
  // Column 14 is the 1, which stands where a comma or closing bracket is expected.
  EXPECT_EQ(ReadFile(bad).Error().rfind(bad + ": line 2, column 14: ", 0), 0u) << ReadFile(bad).Error();

  const std::string missing = (dir / "missing.json").string();
  EXPECT_EQ(ReadFile(missing).Error(), missing + ": cannot open file (No such file or directory)");
  EXPECT_EQ(ReadFile(dir.string()).Error(), dir.string() + ": is a folder, not a file");
  std::filesystem::remove_all(dir);
}

}  // namespace
