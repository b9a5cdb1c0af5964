#pragma once
// The game-backend protocol: the REST API (v2) of Nakama, the open-source game server, spoken
// through the engine's HTTP client. Only the calls the game needs:
//   POST /v2/account/authenticate/device?create=true   basic auth with the server key
//   POST /v2/account/session/refresh                    basic auth with the server key
//   PUT  /v2/storage                                    bearer session token
//   POST /v2/leaderboard/{id}                           bearer session token
//   GET  /v2/leaderboard/{id}?limit=N                   bearer session token
// docs/online.md shows the exact requests. A statistic is one storage object per player in the
// collection "stats", keyed by the statistic's name, holding {"value": N}.
//
// Callbacks run on the main thread (at the start of a frame) and never after this client is
// destroyed. The session tokens live in this object's memory only. Session tokens are short-lived
// (a minute by the server's default); a call made when the token is about to expire first renews
// it with the refresh token, as the backend's own client libraries do.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/net/http_client.h"
#include "online/online_settings.h"

/// Why a call failed, as the transport or the backend said it.
struct BackendError {
  engine::HttpError transport = engine::HttpError::None;
  /// HTTP status of the answer; 0 when none arrived.
  int httpStatus = 0;
  /// The backend's error code (a gRPC status code: 3 invalid argument, 5 not found, 16
  /// unauthenticated, ...); 0 when the answer had none.
  int code = 0;
  /// The backend's message, the transport's reason, or what was wrong with the answer.
  std::string message;

  /// One readable line, e.g. "HTTP 401 (code 16): Auth token invalid".
  std::string Report() const;
};

struct DeviceLogin {
  /// 10 to 128 bytes, no spaces or control characters (the backend's rule).
  std::string deviceId;
  std::string deviceModel;
  std::string operatingSystem;
  /// The backend creates the player when it does not know the device yet.
  bool create = true;
};

struct StatisticUpdate {
  std::string name;
  int value = 0;
};

struct LeaderboardEntry {
  std::string ownerId;
  std::string username;
  int64_t score = 0;
  int64_t rank = 0;
};

class NakamaClient {
 public:
  template <typename... T>
  using Success = std::function<void(T...)>;
  using Failure = std::function<void(const BackendError&)>;

  /// The storage collection that holds the statistics.
  static constexpr const char* kStatisticsCollection = "stats";

  /// `http` may be null (no network in this run): every call then fails at once.
  NakamaClient(OnlineSettings settings, engine::HttpClient* http);
  /// Cancels every call in flight: their callbacks never run.
  ~NakamaClient();
  NakamaClient(const NakamaClient&) = delete;
  NakamaClient& operator=(const NakamaClient&) = delete;

  /// Logs the device in; on success the session is kept for the calls below. `onSuccess` learns
  /// whether the backend created the player just now.
  void AuthenticateDevice(const DeviceLogin& login, Success<bool> onSuccess, Failure onFailure);
  /// Writes each statistic as the player's own storage object, in one request.
  void UpdateStatistics(const std::vector<StatisticUpdate>& updates, Success<> onSuccess, Failure onFailure);
  /// Submits a score to a leaderboard the backend already has.
  void WriteLeaderboardRecord(const std::string& leaderboardId, int64_t score, Success<> onSuccess, Failure onFailure);
  /// The top `limit` records of a leaderboard, best first.
  void ListLeaderboardRecords(const std::string& leaderboardId, int limit,
                              Success<const std::vector<LeaderboardEntry>&> onSuccess, Failure onFailure);

  bool HasSession() const { return !token_.empty(); }
  const OnlineSettings& Settings() const { return settings_; }
  /// Replaces the wall clock (Unix seconds) the session expiry is judged by (tests).
  void SetClock(std::function<int64_t()> now) { now_ = std::move(now); }
  /// The "exp" claim of a session token (a JWT), or 0 when it has none.
  static int64_t TokenExpiry(const std::string& token);

  /// Bytes a backend answer may have; longer ones fail as too large.
  static constexpr size_t kMaxAnswerBytes = 64 * 1024;

 private:
  using Handler = std::function<void(const engine::HttpResponse&)>;

  engine::HttpRequest Request(engine::HttpMethod method, const std::string& path) const;
  engine::HttpRequest SessionRequest(engine::HttpMethod method, const std::string& path) const;
  void Send(engine::HttpRequest request, Handler handler, const Failure& onFailure);
  /// Runs `send` with a session that has time left, renewing it first when it has not.
  void WithSession(std::function<void()> send, const Failure& onFailure);
  void KeepSession(const std::string& token, const std::string& refreshToken);

  OnlineSettings settings_;
  engine::HttpClient* http_;
  std::function<int64_t()> now_;
  std::string token_;
  std::string refreshToken_;
  int64_t tokenExpiry_ = 0;
  std::vector<engine::HttpClient::RequestId> inFlight_;
};
