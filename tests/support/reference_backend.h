#pragma once
// A stand-in for a Nakama game server on 127.0.0.1: the REST endpoints the game's client uses,
// checked the way the real server checks them (server key in basic auth, bearer session tokens,
// device id rules, storage object rules, the JSON error bodies), with its data in SQLite.
// Tests read back what it holds and tell it to fail: answer 500, answer too slowly, answer with
// bytes that are not JSON, or refuse every session token as expired. Stop() refuses connections.
//
//   POST /v2/account/authenticate/device[?create=true|false][&username=U]
//   POST /v2/account/session/refresh
//   PUT  /v2/storage
//   POST /v2/leaderboard/{id}       (boards made with CreateLeaderboard)
//   GET  /v2/leaderboard/{id}[?limit=N]

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class ReferenceBackend {
 public:
  enum class Mode {
    Normal,
    ServerError,    // every request: 500 with an internal error
    Slow,           // every request waits `slowMilliseconds` before it is served
    Garbage,        // every request: 200 with a body that is not JSON
    ExpiredTokens,  // every session token is refused as expired (401)
  };

  struct Options {
    std::string serverKey = "reference-server-key";
    /// SQLite file, or ":memory:".
    std::string databasePath = ":memory:";
    int slowMilliseconds = 3000;
    /// Port to listen on; 0 = a free one.
    int port = 0;
    /// Lifetimes of session and refresh tokens (the real server's defaults: 60 s and 3600 s).
    int tokenLifetimeSeconds = 60;
    int refreshLifetimeSeconds = 3600;
  };

  explicit ReferenceBackend(Options options);
  ReferenceBackend() : ReferenceBackend(Options{}) {}
  ~ReferenceBackend();
  ReferenceBackend(const ReferenceBackend&) = delete;
  ReferenceBackend& operator=(const ReferenceBackend&) = delete;

  /// Listens on a free port (the same one again after a Stop, when it is still free).
  bool Start();
  /// Stops listening: connections are refused until the next Start.
  void Stop();
  /// "http://127.0.0.1:<port>".
  std::string Address() const;
  void SetMode(Mode mode);

  void CreateLeaderboard(const std::string& id);

  // What the backend holds.
  int AccountCount() const;
  /// The statistic stored for the player of `deviceId`.
  std::optional<int64_t> Statistic(const std::string& deviceId, const std::string& name) const;
  struct StatisticWrite {
    std::string deviceId;
    std::string name;
    int64_t value;
  };
  /// Every statistic write the backend accepted, in order.
  std::vector<StatisticWrite> StatisticWrites() const;
  /// The vars of the last session issued to `deviceId`.
  std::map<std::string, std::string> SessionVars(const std::string& deviceId) const;
  /// Requests that reached a handler, whatever their outcome.
  int RequestCount() const;
  /// "<status> <message>" of every refused request, in order.
  std::vector<std::string> Refusals() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace testsupport
