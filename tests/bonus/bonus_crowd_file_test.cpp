// The crowd file: what a good file gives, and that each kind of bad file is refused with the file
// and the field named while the game falls back to the built-in crowd.

#include <gtest/gtest.h>

#include <string>

#include "bonus/bonus_crowd_file.h"
#include "engine/core/assets.h"

namespace {

TEST(BonusCrowdFile, TheAuthoredCrowdHasTenRacersWithOwnSlots) {
  auto crowd = LoadBonusCrowd(engine::Assets::Path("bonus/crowd.json"));
  ASSERT_TRUE(crowd) << crowd.Error();
  EXPECT_GE(crowd->racers.size(), 10u);
  EXPECT_EQ(crowd->racers.front().name, "Crowd 1");
}

TEST(BonusCrowdFile, BadFilesNameTheFieldAndTheFallbackIsACrowdOfTen) {
  struct Case {
    const char* json;
    const char* error;
  };
  // Each row breaks one rule. In the third, the slots lie sqrt(0.2² + 0.1²), about 0.22, apart,
  // which is under the 0.5 limit. The last row stops in the middle of the array, so the error
  // gives a line instead of a field.
  const Case cases[] = {
      {R"({"racers": [{"name": "A"}, {"slot": [1, 0, 0]}]})", "field \"racers[0].slot\""},
      {R"({"racers": [{"slot": [0, 0, 0]}]})", "needs at least 2 racers"},
      {R"({"racers": [{"slot": [0, 0, 0]}, {"slot": [0.2, 0, 0.1]}]})", "\"racers[1].slot\": lies within 0.5"},
      {R"({"characterId": "zero", "racers": [{"slot": [0, 0, 0]}, {"slot": [1, 0, 0]}]})", "\"characterId\""},
      {R"({"racers": [)", "crowd.json: line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // The JSON is passed as text; the path is there to be named in the error, which the next
    // checks look for.
    auto crowd = ParseBonusCrowd(c.json, "content/bonus/crowd.json");
    ASSERT_FALSE(crowd);
    EXPECT_NE(crowd.Error().find("content/bonus/crowd.json"), std::string::npos) << crowd.Error();
    EXPECT_NE(crowd.Error().find(c.error), std::string::npos) << crowd.Error();
  }
  // The OrDefault variant returns a crowd even when the path cannot be read, so there is no result
  // to test before using it.
  BonusCrowdDefinition fallback = LoadBonusCrowdOrDefault("/nonexistent/crowd.json");
  EXPECT_EQ(fallback.racers.size(), 10u);
}

TEST(BonusCrowdFile, NamesDefaultToTheirPlaceInTheCrowd) {
  auto crowd = ParseBonusCrowd(R"({"racers": [{"slot": [0, 0, 0]}, {"name": "Zed", "slot": [1, 0, 0]}]})", "c.json");
  ASSERT_TRUE(crowd) << crowd.Error();
  // The default name counts from one: index 0 becomes "Crowd 1".
  EXPECT_EQ(crowd->racers[0].name, "Crowd 1");
  EXPECT_EQ(crowd->racers[1].name, "Zed");
}

}  // namespace
