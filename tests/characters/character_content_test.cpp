// Character model files: the shipped ones load cleanly and differ; broken ones are named and
// skipped while the rest still load.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "characters/character_library.h"
#include "characters/character_loader.h"
#include "engine/core/assets.h"

namespace {

namespace fs = std::filesystem;

const std::string kContent = engine::Assets::Path("characters");

/// Collects warnings written to the engine log while alive.
class LogCapture {
 public:
  // The sink holds a pointer to this object and replaces the current one, which is remembered. The
  // destructor puts the old sink back, so captures have to end in reverse order of their start.
  // Lines below Warning are dropped.
  LogCapture() {
    old_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
      if (level >= engine::LogLevel::Warning) lines.emplace_back(line);
    });
  }
  ~LogCapture() { engine::Log::SetSink(old_); }
  std::vector<std::string> lines;

 private:
  engine::Log::Sink old_;
};

// A file that cannot be opened reads as an empty string rather than an error.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

class TempDir {
 public:
  // The name joins the run's random seed with the running test's name, so tests do not share a
  // folder. It can therefore only be built while a test is running. Anything already under that
  // name is deleted, and the destructor deletes the folder again.
  TempDir() : path_(fs::temp_directory_path() / ("characters_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string Write(const std::string& name, const std::string& text) const {
    std::string file = (path_ / name).string();
    std::ofstream(file) << text;
    return file;
  }
  std::string Path() const { return path_.string(); }

 private:
  fs::path path_;
};

TEST(CharacterContent, EveryShippedModelLoadsWithoutWarningsAndHasItsOwnLook) {
  LogCapture log;
  CharacterDefinitionsLoad load = LoadCharacterDefinitions(kContent);
  EXPECT_TRUE(load.problems.empty()) << load.problems.front();
  EXPECT_TRUE(log.lines.empty());
  ASSERT_GE(load.definitions.size(), 4u);

  std::set<int> ids;
  // insert reports false in second when the id is already in the set, which names the file that
  // repeats it.
  for (const CharacterDefinition& d : load.definitions) EXPECT_TRUE(ids.insert(d.characterId).second) << d.source;
  EXPECT_TRUE(ids.count(0)) << "the default model (id 0) must exist";
  // Told apart by shape and colour: no two share both body shape and skin colour, or both
  // shirt colour and head shape.
  for (size_t i = 0; i < load.definitions.size(); ++i)
    for (size_t j = i + 1; j < load.definitions.size(); ++j) {
      const auto &a = load.definitions[i], &b = load.definitions[j];
      // Models count as the same build when body shape, body size and head size all agree, and as
      // the same colours when head and shirt colour both agree. A pair fails if either holds, so a
      // new model must differ from each other one in build and in colours.
      bool sameShape = a.body.shape == b.body.shape && a.body.size == b.body.size && a.head.size == b.head.size;
      bool sameColours = a.head.color == b.head.color && a.shirtColor == b.shirtColor;
      EXPECT_FALSE(sameShape) << a.name << " and " << b.name << " have the same build";
      EXPECT_FALSE(sameColours) << a.name << " and " << b.name << " have the same colours";
    }
}

TEST(CharacterContent, BrokenFilesAreNamedWithTheFieldAndSkipped) {
  const std::string good = ReadText(kContent + "/bean.json");
  // Stops here when bean.json cannot be read; otherwise each replacement below would fail for that
  // one reason.
  ASSERT_FALSE(good.empty());
  // Changes the first occurrence only and returns a copy, leaving the good text intact. If the
  // text looked for has gone from bean.json, the expectation says which, since the case would
  // otherwise load an undamaged file.
  auto replace = [&good](const std::string& from, const std::string& to) {
    std::string s = good;
    size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
  };
  struct Case {
    const char* file;
    std::string text;
    const char* expected;  // part of the error line
  };
  // Each file is the shipped bean with one value damaged, so its error can come from that value
  // alone. The first is cut off halfway and cannot be parsed, so it reports a line rather than a
  // field.
  const std::vector<Case> cases = {
      {"a_syntax.json", good.substr(0, good.size() / 2), "line"},
      {"b_no_id.json", replace("\"characterId\": 0,", ""), "field \"characterId\": required field is missing"},
      {"c_leg.json", replace("\"length\": 0.4,", "\"length\": -0.4,"), "field \"legs.length\": must be above 0"},
      {"d_joint.json", replace("\"joint\": \"head\"", "\"joint\": \"hat\""), "field \"extras[0].joint\": unknown joint"},
      {"e_shape.json", replace("\"shape\": \"capsule\"", "\"shape\": \"bean\""), "field \"body.shape\""},
      {"f_colour.json", replace("[1.0, 0.47, 0.63]", "[255, 120, 160]"), "field \"shirtColor\": colour values"},
      {"g_size.json", replace("[0.62, 0.82, 0.55]", "[0.62, 0, 0.55]"), "field \"body.size\""},
  };
  TempDir dir;
  // The good file's name sorts after the broken ones, and its id 7 sets it apart from the bean's
  // 0. Finding it shows that the earlier failures did not stop the load.
  dir.Write("z_good.json", replace("\"characterId\": 0", "\"characterId\": 7"));
  for (const Case& c : cases) dir.Write(c.file, c.text);

  LogCapture log;
  CharacterDefinitionsLoad load = LoadCharacterDefinitions(dir.Path());
  ASSERT_EQ(load.definitions.size(), 1u);
  EXPECT_EQ(load.definitions[0].characterId, 7);
  for (const Case& c : cases) {
    // File name and reason must stand in the same problem line. For the log, the file name is
    // enough.
    bool named = false;
    for (const std::string& p : load.problems)
      named = named || (p.find(c.file) != std::string::npos && p.find(c.expected) != std::string::npos);
    EXPECT_TRUE(named) << c.file << " should report \"" << c.expected << "\"";
    bool logged = false;
    for (const std::string& line : log.lines) logged = logged || line.find(c.file) != std::string::npos;
    EXPECT_TRUE(logged) << c.file << " is not in the log";
  }
}

TEST(CharacterContent, UnknownFieldsWarnButLoadAndRepeatedIdsAreSkipped) {
  const std::string good = ReadText(kContent + "/bean.json");
  std::string typo = good;
  // 17 is the length of the replaced text, quotes, colon and number included. The first match lies
  // in the arms, as the expected field arms.thicknes shows.
  typo.replace(typo.find("\"thickness\": 0.14"), 17, "\"thicknes\": 0.14");
  TempDir dir;
  dir.Write("a.json", typo);
  dir.Write("b.json", good);  // the same id again
  CharacterDefinitionsLoad load = LoadCharacterDefinitions(dir.Path());
  // One definition but two problems: a.json loads despite its unknown field and takes the id, so
  // b.json is the one skipped. The fixed positions in the list rely on a.json being read first.
  ASSERT_EQ(load.definitions.size(), 1u);
  ASSERT_EQ(load.problems.size(), 2u);
  EXPECT_NE(load.problems[0].find("field \"arms.thicknes\": unknown field"), std::string::npos) << load.problems[0];
  EXPECT_NE(load.problems[1].find("b.json: field \"characterId\""), std::string::npos) << load.problems[1];
}

TEST(CharacterContent, AFolderWithNothingReadableFallsBackToTheBuiltInRacer) {
  TempDir dir;
  dir.Write("broken.json", "{");
  LogCapture log;
  CharacterLibrary library = CharacterLibrary::Load(dir.Path());
  ASSERT_EQ(library.Definitions().size(), 1u);
  // The built-in racer carries id 0, so a lookup of the default model still succeeds.
  EXPECT_NE(library.Find(0), nullptr);
  EXPECT_GE(log.lines.size(), 2u);  // the broken file, then the fallback
}

}  // namespace
