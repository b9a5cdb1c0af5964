#pragma once
// A leaderboard on the game backend: it logs this installation in and then shows the board,
// reports scores to the leaderboard named in the online settings, and shows the board again on
// request. "Showing" hands the top records to OnLeaderboardShown, for whatever screen draws them.
// The game builds it into no scene; it is ready for a menu that wants it.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/scene/component.h"
#include "online/nakama_client.h"
#include "online/online_settings.h"

class LeaderboardManager : public engine::Component {
 public:
  /// Records fetched for the screen, best first.
  engine::Event<const std::vector<LeaderboardEntry>&> OnLeaderboardShown;
  /// How many records a shown board holds.
  int shownRecords = 10;

  /// The backend and the leaderboard (`leaderboardId`); set before Start.
  void SetSettings(OnlineSettings settings) { settings_ = std::move(settings); }

  /// Logs in ("Authentication successful" / "Authentication failed"), then shows the board.
  void Authenticate();
  /// Submits `score` ("Reported score successfully" / "Failed to report score").
  void ReportScore(int64_t score);
  /// Fetches the board and raises OnLeaderboardShown; nothing while not authenticated.
  void ShowLeaderboard();

  bool IsAuthenticated() const { return client_ && client_->HasSession(); }

  /// Authenticates.
  void Start() override { Authenticate(); }
  void OnDestroy() override { client_.reset(); }

 private:
  OnlineSettings settings_;
  std::unique_ptr<NakamaClient> client_;
};
