#pragma once
// The race manager, as far as start-up and the season flow use it.
// Awaiting the race subsystem: level preparation, the opponent search, the bonus level, the race
// itself and the ranking belong there and are empty here. The stored AI power is complete.

#include <algorithm>

#include "core/firebase_controller.h"
#include "core/game_manager.h"
#include "core/level.h"
#include "core/persisted_keys.h"
#include "core/player_pref_keys.h"
#include "core/season_manager.h"
#include "engine/core/event.h"
#include "engine/scene/component.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"

class GamePlayManager : public engine::Component {
 public:
  static inline engine::Ref<GamePlayManager> Instance;
  /// Multiplies every racer's speed; set from the tuning value at start-up.
  static inline float GlobalSpeedMultiplier = 1.0f;

  /// The stored AI strength, read clamped to [1, MaxAiPower]; absent = the tuning value AIStartValue.
  static int AiPower() {
    int stored = engine::Prefs::GetInt(PlayerPrefKeys::AiPower, FirebaseController::AIStartValue);
    return std::clamp(stored, 1, std::max(1, FirebaseController::MaxAiPower));
  }
  /// Stores `value` clamped to [0, MaxAiPower].
  static void SetAiPower(int value) {
    engine::Prefs::SetInt(PlayerPrefKeys::AiPower, std::clamp(value, 0, std::max(0, FirebaseController::MaxAiPower)));
  }
  static bool AiStartValueTaken() { return persisted::AiStartValueTaken.Read() == 1; }
  static void SetAiStartValueTaken(bool taken) { persisted::AiStartValueTaken.Write(taken ? 1 : 0); }

  /// Level and the player's rank (from 1) after a normal race.
  engine::Event<LevelPtr, int> onLevelCompleted;
  /// Racers that completed the bonus level.
  engine::Event<int> onBonusLevelCompleted;

  void Awake() override {
    if (Instance && Instance.Get() != this) {
      GetScene().Destroy(Owner());
      return;
    }
    Instance = this;
  }
  void OnDestroy() override {
    if (Instance.Get() == this) Instance.Reset();
  }
  void Start() override {
    initialized_ = GameManager::OnGameInitialized.Subscribe([this] { Initialize(); });
  }

  /// First level preparation after start-up.
  void Initialize() { InitializeLevel(0, GameManager::Instance ? GameManager::Instance->GetCurrentLevelData() : nullptr); }
  void InitializeLevel(int /*stageIndex*/, LevelPtr /*levelData*/) {}
  void StartSearching(bool /*withSamePlayers*/) {}
  void LoadBonusLevel() { SeasonManager::SetLastPlayedBonusLevelSeason(SeasonManager::CurrentSeason()); }

  /// Racers in the current race: the player and `opponentCount` AI racers.
  void SetOpponentCount(int opponentCount) { activePlayerCount_ = 1 + std::max(0, opponentCount); }
  int GetActivePlayerCount() const { return activePlayerCount_; }

 private:
  engine::Subscription initialized_;
  int activePlayerCount_ = 0;
};
