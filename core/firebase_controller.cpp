/*
 * Fills the tuning values and the table of remote defaults that the rest of the game reads. Start
 * clears ValueTaken, builds the table and hands it to the remote source, if one was set. The
 * static values don't come from the table: they carry their own initial values, and
 * AssignResetValues writes them directly, so a changed default has to be edited in each place.
 */
#include "core/firebase_controller.h"

#include "core/remote_config.h"
#include "engine/core/log.h"

// Start delivers the source once, so it has to be set before then; a later call only stores it.
void FirebaseController::SetRemoteSource(std::shared_ptr<RemoteConfig> source) { remoteSource_ = std::move(source); }

void FirebaseController::Start() {
  // Cleared before the source runs, so a flag raised during delivery is still there when
  // GameManager::InitGame reads it.
  ValueTaken = false;
  InitializeFirebase();
  // The values a source delivers must be in place before start-up reads them, which happens only
  // after the loading wait; delivering them here is the earliest moment the table exists.
  if (remoteSource_) remoteSource_->Apply(remoteconfig);
}

RemoteConfigTable FirebaseController::DefaultTable() {
  // The explicit types pick the variant's alternative: switches are stored as integer 0 or 1, and
  // GlobalSpeedMultiplier as the integer 1 although its static is a float.
  return {
      {"FinishLevelWhenLast", int64_t{1}},
      {"AiIncreaseValue", int64_t{3}},
      {"AiDecreaseValue", int64_t{3}},
      {"LevelInfoNew", std::string()},
      {"StartFromRandomLevels", int64_t{0}},
      {"ExcludedLevelIds", std::string()},
      {"LevelList", std::string()},
      {"LevelWinPoints", std::string("3, 10000")},
      {"DynamicThemeOn", int64_t{0}},
      {"BonusModeFrequency", int64_t{2}},
      {"BonusLevelGoldPerActor", int64_t{10}},
      {"BonusLevelOn", int64_t{1}},
      {"AiStartValue", int64_t{10}},
      {"StageCountInLevel", int64_t{2}},
      {"FunStageFrequency", int64_t{30}},
      {"GlobalSpeedMultiplier", int64_t{1}},
      {"SeasonRewardedStatus", int64_t{0}},
      {"InterstitialCooldown", int64_t{30}},
      {"DefaultAiMistakeRate", 0.1},
      {"MinAiMistakeRate", 0.2},
      {"AiPowerCoefficient", int64_t{0}},
      {"UseFormerAiSystem", int64_t{0}},
      {"MaxAiPower", int64_t{90}},
      {"MathpowerOfAiPower", int64_t{2}},
  };
}

void FirebaseController::InitializeFirebase() {
  remoteconfig = DefaultTable();
  engine::Log::Info("RemoteConfig configured and ready!");
  isFirebaseInitialized = true;
}

void FirebaseController::SetValues() {
  engine::Log::Info("Set values triggered");
  AssignResetValues();
}

void FirebaseController::AssignResetValues() {
  LevelFailedPoint = 3;
  LevelSucceededPoint = 3;
  FinishLevelWhenLast = true;
  DynamicThemeOn = false;
  LevelInfo = "";
  StartFromRandomLevels = false;
  ExcludedLevelIds = "";
  LevelList = "";
  BonusModeFrequency = 2;
  BonusLevelGoldPerActor = 10;
  BonusLevelOn = true;
  AIStartValue = 10;
  StageCountInLevel = 2;
  FunStageFrequency = 30;
  GlobalSpeedMultiplier = 1.0f;
  SeasonRewardedStatus = false;
  InterstitialCooldown = 30;
  AiPowerCoefficient = 0.0f;
  DefaultAiMistakeRate = 0.1f;
  MinAiMistakeRate = 0.2f;
  MaxAiPower = 90;
  MathpowerOfAiPower = 2.0f;
  UseFormerAiSystem = false;
  LevelWinPoints = "3, 10000";
}

void FirebaseController::DisplayData() { SetValues(); }

// Resets first and overrides afterwards, so the order matters: InterstitialCooldown goes to 30 and
// ends at 0.
void FirebaseController::RestoreInitialValues() {
  AssignResetValues();
  // The initial values differ from the reset ones in these two only.
  InterstitialCooldown = 0;
  LevelWinPoints = "3,10000";
  ValueTaken = false;
}
