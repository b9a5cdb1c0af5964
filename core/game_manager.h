#pragma once
// The first component of the game's own logic and the only one that survives scene loads. It owns
// the level catalogue, the completed levels, the player's gold and nickname, the season-length
// table, the pending result-screen choice and the per-frame hook lists. Its start-up (InitGame)
// runs once, when the loading screen has finished.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/level.h"
#include "core/user_action_on_finish.h"
#include "engine/core/event.h"
#include "engine/scene/component.h"
#include "util/callbacks.h"

class LevelData;

class GameManager : public engine::Component {
 public:
  static inline engine::Ref<GameManager> Instance;
  /// Raised at the end of start-up.
  static inline engine::Event<> OnGameInitialized;
  /// Carries the new gold count.
  static inline engine::Event<int> GoldCountChanged;

  /// Source of the generated levels; none leaves the catalogue to the tuned levels alone.
  std::shared_ptr<const LevelData> levelData;
  /// The level catalogue, from which the next level to play is chosen.
  LevelPtrList allLevels;
  /// Set in the editor; nothing reads it.
  bool devMode = false;
  ToolScripts::CustomActionEvent onUpdate, onLateUpdate, onFixedUpdate;
  /// Parsed season-length table.
  std::vector<int32_t> LevelWinPoints;
  /// The pending result-screen choice (plain field; SetUserActionOnFinish also acts on it).
  ::UserActionOnFinish UserActionOnFinish = ::UserActionOnFinish::Nothing;

  std::string Nickname() const;
  /// An empty name is stored as "Player1".
  void SetNickname(std::string_view nickname);
  int GoldCount() const { return _goldCount; }
  /// Stores the value and raises GoldCountChanged, unless it equals the current count.
  void SetGoldCount(int gold);
  const std::vector<int32_t>& CompletedLevelIds() const { return _completedLevelIds; }

  /// Won stages that complete season `level`.
  int GetWinCount(int level) const;
  void InitGame();
  /// Called once by the loading screen when its wait has ended.
  void LoadingFinished();
  /// Inserts tuned levels into the catalogue in the order of `fireBaseLevelsOrder` (level ids).
  void AddFireBaseLevels(const LevelPtrList& firebaseLevels, const std::vector<int32_t>& fireBaseLevelsOrder);
  /// Gold for a placing (rank from 1) in a normal race.
  static int GetEarnedGoldCountForRank(int rank, int totalPlayerCount);
  /// Appends the id and stores the whole list.
  void AddLevelToCompletedLevels(int levelId);
  /// The first level not completed; a random one when all are; none (with a warning) when empty.
  LevelPtr GetCurrentLevelData() const;
  LevelPtr GetLevelWithID(int id) const;
  /// Stores the choice and starts what it means.
  void SetUserActionOnFinish(::UserActionOnFinish userAction);
  void TryAgainRVSuccess();
  void TryAgainRVFail();
  static bool DEVELOPMENT_MODE() { return false; }

  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  void RebuildLevel();
  void CompleteSeasonChoice();
  void LeaveTryAgainVideo();

  std::string _nickname;
  std::vector<int32_t> _completedLevelIds;
  int _goldCount = 0;
  float _defaultFixedDeltaTime = 0.02f;
  engine::Subscription tryAgainSuccess_;
  engine::Subscription tryAgainFail_;
};
