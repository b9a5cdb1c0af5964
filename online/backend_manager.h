#pragma once
// The game-backend statistics. One instance lives for the whole run (it survives scene loads). It
// logs the device in once, before the first frame, and from then on sends statistic updates on
// request. Nothing in the game waits for it or reads anything back: a report made while logged
// out (before the login answered, or after it failed) is dropped, never queued, and there is no
// retry. Failures never reach the player; they only write log lines.

#include <memory>
#include <string_view>

#include "engine/scene/component.h"
#include "online/nakama_client.h"
#include "online/online_settings.h"

class BackendManager : public engine::Component {
 public:
  /// The live instance; null while there is none.
  static inline engine::Ref<BackendManager> instance;

  /// Where to log in; set before the first frame. Settings that are not Configured keep the game
  /// offline for the run.
  void SetSettings(OnlineSettings settings) { settings_ = std::move(settings); }

  /// Sends one statistic update, if logged in. On success logs "User statistics updated", on
  /// failure the error report as an error line.
  void SavePlayerData(std::string_view statisticName, int value);
  /// SavePlayerData with the statistic "Level".
  void SavePlayerLevel(int level);

  bool IsLoggedIn() const { return _isLogin; }

  void Awake() override;
  /// The login (once per run).
  void Start() override;
  void OnDestroy() override;

 private:
  void OnLoginSuccess(bool created);
  void OnLoginFailure(const BackendError& error);

  bool _isLogin = false;
  OnlineSettings settings_;
  std::unique_ptr<NakamaClient> client_;
};
