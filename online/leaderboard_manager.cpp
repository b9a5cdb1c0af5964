/*
 * Logs in, then fetches the top records and hands them to OnLeaderboardShown. ShowLeaderboard and
 * ReportScore need both a session and a leaderboard id; without them the first returns silently
 * and the second logs the reason.
 */
#include "online/leaderboard_manager.h"

#include "engine/core/log.h"
#include "engine/net/http_client.h"
#include "online/device_identity.h"

void LeaderboardManager::Authenticate() {
  if (!settings_.Configured()) {
    engine::Log::Info("Authentication failed: the online settings name no backend");
    return;
  }
  // Calling this again replaces the client; destroying the old one cancels its open requests and
  // gives up its session.
  client_ = std::make_unique<NakamaClient>(settings_, engine::HttpClient::Current());
  client_->AuthenticateDevice(
      MakeDeviceLogin(),
      [this](bool) {
        engine::Log::Info("Authentication successful");
        // The client stores the session before it runs this callback, so ShowLeaderboard finds
        // itself authenticated.
        ShowLeaderboard();
      },
      [](const BackendError& error) { engine::Log::Info("Authentication failed: {}", error.Report()); });
}

void LeaderboardManager::ReportScore(int64_t score) {
  if (!IsAuthenticated() || settings_.leaderboardId.empty()) {
    engine::Log::Info("Failed to report score: {}", IsAuthenticated() ? "no leaderboard in the online settings"
                                                                         : "not authenticated");
    return;
  }
  client_->WriteLeaderboardRecord(
      settings_.leaderboardId, score, [] { engine::Log::Info("Reported score successfully"); },
      [](const BackendError& error) { engine::Log::Info("Failed to report score: {}", error.Report()); });
}

void LeaderboardManager::ShowLeaderboard() {
  if (!IsAuthenticated() || settings_.leaderboardId.empty()) return;
  client_->ListLeaderboardRecords(
      settings_.leaderboardId, shownRecords,
      [this](const std::vector<LeaderboardEntry>& entries) { OnLeaderboardShown.Invoke(entries); },
      [](const BackendError& error) { engine::Log::Info("Leaderboard not shown: {}", error.Report()); });
}
