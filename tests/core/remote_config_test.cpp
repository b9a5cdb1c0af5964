// The remote-configuration source: delivery into the tuning values, defaults for missing keys,
// case-insensitive keys, and warnings for bad input that leave the rest applied.

#include <gtest/gtest.h>

#include "core/remote_config.h"
#include "core_test.h"

namespace {

using coretest::CoreTest;

// Loading and applying are separate steps: LoadText leaves ValueTaken false, and the values are
// delivered in Apply. "levellist" matches LevelList, and the key LevelInfoNew fills the member
// LevelInfo, so a key and its member need not share a name.
TEST_F(CoreTest, DeliveredValuesOverrideAndMissingKeysTakeTheTableDefaults) {
  RemoteConfig source;
  ASSERT_TRUE(source.LoadText(R"({"levellist": "104,101", "AIStartValue": 33, "BonusLevelOn": false,
                                  "DefaultAiMistakeRate": 0.25, "LevelInfoNew": "150.1.2"})",
                              "remote.json"));
  EXPECT_FALSE(FirebaseController::ValueTaken);
  source.Apply(FirebaseController::DefaultTable());

  EXPECT_EQ(FirebaseController::LevelList, "104,101");
  EXPECT_EQ(FirebaseController::AIStartValue, 33);
  EXPECT_FALSE(FirebaseController::BonusLevelOn);
  EXPECT_FLOAT_EQ(FirebaseController::DefaultAiMistakeRate, 0.25f);
  EXPECT_EQ(FirebaseController::LevelInfo, "150.1.2");
  // Not delivered: the table's defaults, which differ from the initial values here.
  EXPECT_EQ(FirebaseController::InterstitialCooldown, 30);
  EXPECT_EQ(FirebaseController::LevelWinPoints, "3, 10000");
  EXPECT_FLOAT_EQ(FirebaseController::MinAiMistakeRate, 0.2f);
  EXPECT_TRUE(FirebaseController::ValueTaken);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// AddTune checks the KEY=VALUE form and returns false without it; whether the value fits its key
// is decided in Apply. A tune wins over the file even when the case differs: StageCountInLevel is
// 2 in the file, stagecountinlevel=3 is added, and 3 is applied.
TEST_F(CoreTest, TunesOverrideTheFileAndBadValuesNameTheirKey) {
  RemoteConfig source;
  ASSERT_TRUE(source.LoadText(R"({"MaxAiPower": "lots", "LevelList": 7, "StageCountInLevel": 2,
                                  "Nonsense": 1, "BonusModeFrequency": [1]})",
                              "remote.json"));
  EXPECT_TRUE(source.AddTune("stagecountinlevel=3"));
  EXPECT_TRUE(source.AddTune("GlobalSpeedMultiplier= 1.5"));
  EXPECT_TRUE(source.AddTune("UseFormerAiSystem=true"));
  EXPECT_TRUE(source.AddTune("ExcludedLevelIds="));  // an empty text is a value too
  EXPECT_FALSE(source.AddTune("novalue"));
  EXPECT_FALSE(source.AddTune("=5"));
  source.Apply(FirebaseController::DefaultTable());

  EXPECT_EQ(FirebaseController::MaxAiPower, 90);
  // A number delivered for a text key is taken as its text, while a text that is no number leaves
  // MaxAiPower at 90.
  EXPECT_EQ(FirebaseController::LevelList, "7");
  EXPECT_EQ(FirebaseController::StageCountInLevel, 3);
  EXPECT_FLOAT_EQ(FirebaseController::GlobalSpeedMultiplier, 1.5f);
  EXPECT_TRUE(FirebaseController::UseFormerAiSystem);
  EXPECT_EQ(FirebaseController::BonusModeFrequency, 2);
  EXPECT_TRUE(FirebaseController::ValueTaken);
  // The order shows when each fault is found: the array while loading, the malformed tunes as they
  // are added, the wrong type and the unknown key not before Apply.
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "Remote config remote.json: key \"BonusModeFrequency\" holds array, not a number, flag or "
                          "text; ignored",
                          "Remote config --tune \"novalue\": expected KEY=VALUE; ignored",
                          "Remote config --tune \"=5\": expected KEY=VALUE; ignored",
                          "Remote config remote.json: key \"MaxAiPower\" expects a whole number, got \"lots\"; ignored",
                          "Remote config remote.json: unknown key \"Nonsense\"; ignored",
                      }));
}

// The limit is exclusive, so 0.001 passes and 0 does not. NaN has to be refused as a non-number,
// because a comparison such as NaN <= 0 is false and a range check alone could let it through. The
// refused cases end at 1, the value that RestoreInitialValues put back.
TEST_F(CoreTest, ASpeedMultiplierOfZeroOrLessIsRefusedAndTheEarlierValueStays) {
  struct Case {
    const char* tune;
    float expected;
    const char* warning;  // a part of the one warning, or null for none
  };
  for (const Case& c : {Case{"GlobalSpeedMultiplier=2", 2.0f, nullptr},
                        Case{"GlobalSpeedMultiplier=0.001", 0.001f, nullptr},
                        Case{"GlobalSpeedMultiplier=0", 1.0f, "\"GlobalSpeedMultiplier\" must be above 0, got \"0\""},
                        Case{"GlobalSpeedMultiplier=-1.5", 1.0f, "\"GlobalSpeedMultiplier\" must be above 0"},
                        Case{"GlobalSpeedMultiplier=nan", 1.0f, "\"GlobalSpeedMultiplier\" expects a number"}}) {
    FirebaseController::RestoreInitialValues();
    warnings.clear();
    RemoteConfig source;
    ASSERT_TRUE(source.AddTune(c.tune));
    source.Apply(FirebaseController::DefaultTable());
    EXPECT_FLOAT_EQ(FirebaseController::GlobalSpeedMultiplier, c.expected) << c.tune;
    ASSERT_EQ(warnings.size(), c.warning ? 1u : 0u) << c.tune;
    if (c.warning) {
      EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
    }
  }
}

// The four texts fail for different reasons: broken syntax, an array and a plain text where an
// object is needed, and 100,000 nested arrays. The last could exhaust the stack of a recursive
// parser with no depth limit, so LoadText has to return false for it instead of crashing.
TEST_F(CoreTest, AnUnreadableSourceDeliversNothing) {
  const std::string deep = "{\"LevelList\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
  for (const char* text : {"{not json", "[1, 2]", "\"LevelList\"", deep.c_str()}) {
    FirebaseController::RestoreInitialValues();
    warnings.clear();
    RemoteConfig source;
    EXPECT_FALSE(source.LoadText(text, "remote.json"));
    // Apply after a failed load does not even hand out the table's defaults: InterstitialCooldown
    // stays 0, not the 30 that a successful delivery gives.
    source.Apply(FirebaseController::DefaultTable());
    EXPECT_FALSE(FirebaseController::ValueTaken) << text;
    EXPECT_EQ(FirebaseController::InterstitialCooldown, 0) << text;  // the initial value stays
    ASSERT_EQ(warnings.size(), 1u) << text;
    // rfind with position 0 can match only at the very start, so this is a starts-with test.
    EXPECT_EQ(warnings[0].rfind("Remote config remote.json: ", 0), 0u) << warnings[0];
  }
  RemoteConfig missing;
  EXPECT_FALSE(missing.LoadFile("/nonexistent/remote_config.json"));
  EXPECT_EQ(warnings.back(), "Remote config /nonexistent/remote_config.json: cannot be read; its values are not applied");
}

TEST_F(CoreTest, EveryDefaultsKeyIsDeliverable) {
  RemoteConfigTable table = FirebaseController::DefaultTable();
  ASSERT_EQ(table.size(), 24u);
  EXPECT_EQ(table.front().first, "FinishLevelWhenLast");
  EXPECT_EQ(table.back().first, "MathpowerOfAiPower");
  RemoteConfig source;
  // Index 2 of the value's variant marks a text, which gets an empty value; the others get 1,
  // which is readable as a whole number, a fraction and a flag alike. No warning afterwards means
  // that Apply knows every key of the table.
  for (const auto& [key, value] : table) EXPECT_TRUE(source.AddTune(key + "=" + (value.index() == 2 ? "" : "1")));
  source.Apply(table);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  EXPECT_EQ(FirebaseController::LevelFailedPoint, 1);  // "AiDecreaseValue"
  EXPECT_EQ(FirebaseController::LevelSucceededPoint, 1);  // "AiIncreaseValue"
}

// Setting the source delivers nothing by itself. The first Step runs the controller's start, which
// clears ValueTaken, fills the 24-entry table and delivers. The second controller has no source,
// so the clearing is not followed by a delivery and ValueTaken ends false.
TEST_F(CoreTest, ControllerPreparesTheTableThenDelivers) {
  auto source = std::make_shared<RemoteConfig>();
  source->AddTune("LevelList=5");
  FirebaseController::ValueTaken = true;  // left over from nowhere: the start clears it first
  FirebaseController& controller = Create().AddComponent<FirebaseController>();
  controller.SetRemoteSource(source);
  EXPECT_FALSE(controller.isFirebaseInitialized);
  Step();
  EXPECT_TRUE(controller.isFirebaseInitialized);
  EXPECT_EQ(controller.remoteconfig.size(), 24u);
  EXPECT_EQ(FirebaseController::LevelList, "5");
  EXPECT_TRUE(FirebaseController::ValueTaken);

  Create().AddComponent<FirebaseController>();  // no source: nothing arrives
  Step();
  EXPECT_FALSE(FirebaseController::ValueTaken);
}

TEST_F(CoreTest, SetValuesAssignsTheResetColumn) {
  FirebaseController::InterstitialCooldown = 5;
  FirebaseController::LevelList = "1,2";
  FirebaseController::ValueTaken = true;
  Create().AddComponent<FirebaseController>().SetValues();
  EXPECT_EQ(FirebaseController::InterstitialCooldown, 30);
  EXPECT_EQ(FirebaseController::LevelWinPoints, "3, 10000");
  EXPECT_EQ(FirebaseController::LevelList, "");
  EXPECT_TRUE(FirebaseController::ValueTaken);  // not touched
}

}  // namespace
