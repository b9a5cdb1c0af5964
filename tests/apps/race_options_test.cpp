/*
 * Checks how the command line of the race program becomes options, error messages and a store
 * path. ParseRaceOptions returns the options together with a list of errors, so callers have to
 * look at the errors before they use the options. StorePath then works from the parsed options
 * alone and picks where the player's data is kept. The cases cover good arguments, one mistake at
 * a time with its exact message, and the difference between an empty path and none.
 */
#include "drivers/race_options.h"

#include <gtest/gtest.h>

#include "engine/store/key_value_store.h"

TEST(RaceOptions, ParsesTheHeadlessOptions) {
  RaceOptionsResult r =
      ParseRaceOptions({"--headless", "--frames", "600", "--seed", "42", "--prefs", ":memory:", "--seconds", "2.5"});
  ASSERT_TRUE(r.errors.empty());
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(r.options.frames, 600);
  EXPECT_EQ(r.options.seed, 42u);
  EXPECT_EQ(r.options.prefs, ":memory:");
  EXPECT_EQ(StorePath(r.options), ":memory:");
  EXPECT_DOUBLE_EQ(r.options.seconds, 2.5);
}

TEST(RaceOptions, ParsesTheGameOptions) {
  // A repeated --tune adds to the list in the order given instead of replacing the earlier one.
  RaceOptionsResult r = ParseRaceOptions({"--trace", "--tune", "BonusLevelOn=0", "--tune", "AiStartValue=42",
                                          "--remote-config", "rc.json", "--screenshot", "s.png", "--showcase",
                                          "characters", "--audio-out", "mix.wav"});
  ASSERT_TRUE(r.errors.empty());
  EXPECT_TRUE(r.options.trace);
  EXPECT_EQ(r.options.tunes, (std::vector<std::string>{"BonusLevelOn=0", "AiStartValue=42"}));
  EXPECT_EQ(r.options.remoteConfig, "rc.json");
  EXPECT_EQ(r.options.screenshot, "s.png");
  EXPECT_EQ(r.options.showcase, "characters");
  EXPECT_EQ(r.options.audioOut, "mix.wav");
}

TEST(RaceOptions, ReportsEveryBadArgument) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // The messages are compared word for word, so a change of wording has to be made here too. The
  // seed case is one above the largest 32-bit value, and "-5" is taken as the value of --frames,
  // not as an unknown option.
  const Case cases[] = {
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "ten"}, "--frames expects a whole number >= 0, got \"ten\""},
      {{"--frames", "-5"}, "--frames expects a whole number >= 0, got \"-5\""},
      {{"--seconds", "nan"}, "--seconds expects a number in [0, 31536000], got \"nan\""},
      // a frame count beyond int64 would run forever (and overflow on the way)
      {{"--seconds", "1e300"}, "--seconds expects a number in [0, 31536000], got \"1e300\""},
      {{"--seed", "4294967296"}, "--seed expects a whole number in [0, 4294967295], got \"4294967296\""},
      {{"--fast"}, "unknown option \"--fast\""},
      {{"--tune", "BonusLevelOn"}, "--tune expects KEY=VALUE, got \"BonusLevelOn\""},
      {{"--tune", "=1"}, "--tune expects KEY=VALUE, got \"=1\""},
      {{"--showcase", "stages"}, "unknown showcase \"stages\" (known: characters, models)"},
      {{"--audio-out"}, "--audio-out needs a value"},
  };
  for (const Case& c : cases) {
    RaceOptionsResult r = ParseRaceOptions(c.args);
    // Stops the test when there is not exactly one error, because the next line reads the first
    // entry.
    ASSERT_EQ(r.errors.size(), 1u) << c.args[0];
    EXPECT_EQ(r.errors[0], c.error);
  }
}

// An empty --prefs keeps the run in memory (the store warns); only no --prefs at all means the
// user's own profile.
TEST(RaceOptions, AnEmptyPrefsPathIsNotTheRealProfile) {
  // The empty path has to come back unchanged and not be replaced by the default.
  EXPECT_EQ(StorePath(ParseRaceOptions({"--prefs", ""}).options), "");
  EXPECT_EQ(StorePath(ParseRaceOptions({}).options), engine::KeyValueStore::DefaultPath());
}
