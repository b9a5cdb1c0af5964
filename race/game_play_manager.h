#pragma once
// The race manager: prepares a level and its racers, fills the field with AI opponents, starts
// the race, ranks the racers when it ends, pays gold, adjusts the stored AI strength and reports
// the result to the season manager through its events. Each frame it feeds the leader bar and
// moves the race camera after the player and the stage's camera settings.
//
// `actors` holds every racer of the scene, the player's racer first. Each camera hangs below a
// rig transform that is moved; the game camera carries a Shake.

#include <memory>
#include <vector>

#include "core/level.h"
#include "core/race_settings.h"
#include "engine/core/event.h"
#include "engine/scene/component.h"
#include "race/leader_bar.h"
#include "race/player_data.h"

namespace engine {
class Camera;
}
class ActorControllerBase;
class BonusRacers;
class StageScript;

class GamePlayManager : public engine::Component {
 public:
  using ActorList = std::vector<engine::Ref<ActorControllerBase>>;

  static inline engine::Ref<GamePlayManager> Instance;
  /// Multiplies every racer's speed; set from the tuning value at start-up. The value itself lives
  /// in RaceSettings, where the stages read it.
  static inline float& GlobalSpeedMultiplier = RaceSettings::GlobalSpeedMultiplier;
  /// When not -1, every race (and every respawn) starts at this stage index.
  static inline int StartStageFrom = -1;
  /// When not -1, replaces the requested number of AI opponents.
  static inline int OpponentCount = -1;

  /// The stored AI strength, read clamped to [1, MaxAiPower]; absent = the tuning value AIStartValue.
  static int AiPower();
  /// Stores `value` clamped to [0, MaxAiPower].
  static void SetAiPower(int value);
  static bool AiStartValueTaken();
  static void SetAiStartValueTaken(bool taken);
  static int LevelSucceededPoint();
  static int LevelFailedPoint();

  // Scene set-up.
  engine::Ref<engine::Camera> gameCamera;
  engine::Ref<engine::Camera> bonusLevelCamera;
  /// The bonus racers controller: a component that implements BonusRacers (bonus/).
  engine::Ref<engine::Component> bonusLevelCharactersController;
  ActorList actors;
  engine::Ref<engine::GameObject> waterGameObject;
  float lengthOfLevel = 15.0f;
  float actorRespawnTime = 1.0f;
  float scorePerUnit = 5.0f;
  int currentLevelForSettingsPanel = 0;
  bool isUseCustomLevel = false;

  // Race state.
  bool isGameStarted = false;
  ActorList _activeActors;
  ActorList _finishedActors;
  /// Racers that crossed the line in this frame, waiting for their places (see ResolveFinishes).
  ActorList _crossedThisFrame;
  std::vector<PlayerData> _opponentsForNextTour;

  engine::Event<int> onScoreChanged;
  engine::Event<> onSearchingStarted;
  engine::Event<> onLoadBonusLevelCalled;
  engine::Event<int> onGameStarted;
  engine::Event<int> onBonusLevelCompleted;
  engine::Event<LevelPtr> onLevelInitialized;
  /// Level and the player's rank (from 1) after a normal race.
  engine::Event<LevelPtr, int> onLevelCompleted;
  engine::Event<> onGamePlayInitialized;
  /// Raised when the player completes the level, before the ranking's delay.
  engine::Event<> onPlayerCompletedLevel;

  int Score() const { return _score; }
  void SetScore(int score);
  bool IsLevelInitialized() const { return _isLevelInitialized; }
  /// True from the frame the player's finish ranks the race (results written, rewards paid) until
  /// the next level is prepared.
  bool IsRaceRanked() const { return _ranked; }
  /// What the leader bar shows; the HUD reads it.
  const LeaderBar& GetLeaderBar() const { return _leaderBar; }

  int GetActivePlayerCount() const { return static_cast<int>(_activeActors.size()); }
  ActorList GetFinishedPlayers() const { return _finishedActors; }
  ActorList GetActiveActors() const { return _activeActors; }

  void Initialize();
  void InitializeLevel(int stageIndex, LevelPtr levelData);
  void PrepareActorsForNormalLevel(int stageIndex);
  void PrepareActorsForBonusLevel();
  void SetOpponentCount(int opponentCount);
  void StartSearching(bool withSamePlayers);
  void LoadBonusLevel();
  void StartGame();
  void LevelCompleted();
  void BonusLevelCompleted(int completedActorCount);
  void UpdateCameraData(bool isBonusLevel);
  void ShakeCamera(float intensity, float time);

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void OnActorCompletedLevel(ActorControllerBase& actor);
  /// Places the racers that crossed the line in this frame, once every racer has moved: by the
  /// moment within the frame each crossed, then the race's end when only the player is left.
  void ResolveFinishes();
  void AfterRanking(int rank);
  /// The writes of one race result (gold, AI power, season, stage, completed levels) go to the
  /// store in one transaction, from the ranking to the season manager's bookkeeping.
  void BeginResultWrites();
  void EndResultWrites();
  void SetUpLeaderBar();
  void GiveOpponentLooks(ActorControllerBase& actor, const PlayerData* stored);
  ActorControllerBase* Player() const;
  StageScript* CameraStage(bool isBonusLevel) const;
  BonusRacers* BonusCrowd() const;
  static bool CurrentLevelIsBonus();

  engine::Subscription initialized_;
  int _score = 0;
  LeaderBar _leaderBar;
  bool _isLevelInitialized = false;
  // One ranking per prepared level: a second call (a late finisher, a repeated finish) would
  // pay and report the same race twice.
  bool _ranked = false;
  bool resultWritesOpen_ = false;
};
