#pragma once
// The game's tuning values: static, so that every part of the game reads them by name. Each has a
// built-in initial value; the component prepares the table of remote-configuration defaults before
// the first frame, and a remote source (see RemoteConfig) may overwrite the values before start-up
// reads them.
//
// The text values use the empty string for "no value": every reader treats an absent and an empty
// text alike, so one representation serves both.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/scene/component.h"

class RemoteConfig;

/// A default of the remote-configuration table: an integer, a double or a text.
using RemoteConfigValue = std::variant<int64_t, double, std::string>;
/// Key -> default, in the order the keys were added.
using RemoteConfigTable = std::vector<std::pair<std::string, RemoteConfigValue>>;

class FirebaseController : public engine::Component {
 public:
  static inline int32_t LevelFailedPoint = 3;
  static inline int32_t LevelSucceededPoint = 3;
  static inline bool FinishLevelWhenLast = true;
  static inline bool DynamicThemeOn = false;
  static inline std::string LevelInfo;
  static inline bool StartFromRandomLevels = false;
  static inline std::string ExcludedLevelIds;
  static inline std::string LevelList;
  static inline int32_t BonusModeFrequency = 2;
  static inline int32_t BonusLevelGoldPerActor = 10;
  static inline bool BonusLevelOn = true;
  static inline int32_t AIStartValue = 10;
  static inline int32_t StageCountInLevel = 2;
  static inline int32_t FunStageFrequency = 30;
  static inline float GlobalSpeedMultiplier = 1.0f;
  static inline bool SeasonRewardedStatus = false;
  static inline int32_t InterstitialCooldown = 0;
  static inline float AiPowerCoefficient = 0.0f;
  static inline float DefaultAiMistakeRate = 0.1f;
  static inline float MinAiMistakeRate = 0.2f;
  static inline int32_t MaxAiPower = 90;
  static inline float MathpowerOfAiPower = 2.0f;
  static inline bool UseFormerAiSystem = false;
  static inline std::string LevelWinPoints = "3,10000";
  /// Remote values have arrived.
  static inline bool ValueTaken = false;

  /// False until the defaults table is ready.
  bool isFirebaseInitialized = false;
  RemoteConfigTable remoteconfig;

  /// A remote source whose values are delivered right after the defaults table is ready.
  void SetRemoteSource(std::shared_ptr<RemoteConfig> source);

  /// Builds the defaults table (24 keys, in their fixed order).
  void InitializeFirebase();
  /// Assigns every value its reset value (ValueTaken is left alone).
  void SetValues();
  /// Bound to a scene control; same as SetValues.
  void DisplayData();

  /// Puts every value back to its initial value (tests and repeated start-ups in one process).
  static void RestoreInitialValues();
  /// The defaults table, as InitializeFirebase builds it.
  static RemoteConfigTable DefaultTable();

  void Start() override;

 private:
  static void AssignResetValues();

  std::shared_ptr<RemoteConfig> remoteSource_;
};
