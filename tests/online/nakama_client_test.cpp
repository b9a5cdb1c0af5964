// The protocol client against the reference backend: the requests it sends are the ones the
// backend accepts, the answers it reads are the ones the backend gives, and every failure ends in
// the failure callback with a readable report.

#include "online/nakama_client.h"

#include <optional>

#include "online_test.h"

namespace {

using onlinetest::OnlineTest;
using testsupport::ReferenceBackend;

// Drives the client directly, without a scene component, and checks each call from both ends: the
// callback it finishes with and what the backend stored or counted. The fixture's LogIn and Update
// turn the callback pairs into return values by settling before they return. A session belongs to
// one client object, while a player belongs to a device id, so several clients can log in as the
// same player. This helper fills in a valid login, which the tests then alter.
DeviceLogin Login(const std::string& id) {
  DeviceLogin l;
  l.deviceId = id;
  l.deviceModel = "Desktop x86_64";
  l.operatingSystem = "Linux 6.1";
  return l;
}

class NakamaClientTest : public OnlineTest {
 protected:
  // Logs `client` in and returns whether the backend created the player; nullopt on failure.
  std::optional<bool> LogIn(NakamaClient& client, const DeviceLogin& login, BackendError* error = nullptr) {
    // Three outcomes: true for a new player, false for a known one, nullopt if the login failed.
    // As a condition the optional tells whether there is a value, so ASSERT_TRUE(LogIn(...)) also
    // passes for a known player.
    std::optional<bool> created;
    client.AuthenticateDevice(login, [&](bool c) { created = c; }, [&](const BackendError& e) {
      if (error) *error = e;
    });
    // The callbacks write to locals by reference, so the request must be finished before this
    // returns.
    Settle();
    return created;
  }
  // Sends the updates and returns the failure, if any.
  std::optional<BackendError> Update(NakamaClient& client, std::vector<StatisticUpdate> updates) {
    std::optional<BackendError> failed;
    bool succeeded = false;
    client.UpdateStatistics(updates, [&] { succeeded = true; }, [&](const BackendError& e) { failed = e; });
    Settle();
    // Exactly one callback must have run: the check fails if neither did and also if both did.
    EXPECT_NE(succeeded, failed.has_value());
    return failed;
  }
};

TEST_F(NakamaClientTest, FirstLoginCreatesThePlayerAndTheNextFindsIt) {
  NakamaClient first(Settings(), http_);
  EXPECT_EQ(LogIn(first, Login("device-0001-abcdef")), std::optional<bool>(true));
  EXPECT_TRUE(first.HasSession());
  // A new client has no session of its own, so it has to log in although the player already
  // exists.
  NakamaClient second(Settings(), http_);
  EXPECT_EQ(LogIn(second, Login("device-0001-abcdef")), std::optional<bool>(false));
  EXPECT_EQ(backend_.AccountCount(), 1);

  // The title identifier, the model and the system travel with the login.
  auto vars = backend_.SessionVars("device-0001-abcdef");
  EXPECT_EQ(vars["title_id"], "RACE1");
  EXPECT_EQ(vars["device_model"], "Desktop x86_64");
  EXPECT_EQ(vars["device_os"], "Linux 6.1");

  NakamaClient other(Settings(), http_);
  EXPECT_EQ(LogIn(other, Login("device-0002-abcdef")), std::optional<bool>(true));
  EXPECT_EQ(backend_.AccountCount(), 2);
}

TEST_F(NakamaClientTest, LoginsTheBackendRefusesFailWithItsMessage) {
  struct Case {
    const char* name;
    std::string serverKey;
    std::string deviceId;
    bool create;
    int status;
    std::string message;
  };
  // Each row spoils one thing in a login that would otherwise pass. "short" has 5 bytes, under the
  // minimum of 10; "device 0001 abc" has 15, so its length is fine and just the spaces are at
  // fault. The last row's id is valid but unknown, and create is false.
  const Case cases[] = {
      {"wrong server key", "not-the-key", "device-0001-abcdef", true, 401, "Server key invalid"},
      {"device id too short", kServerKey, "short", true, 400, "Device ID invalid, must be 10-128 bytes."},
      {"device id with a space", kServerKey, "device 0001 abc", true, 400,
       "Device ID invalid, no spaces or control characters allowed."},
      {"unknown device without create", kServerKey, "device-0009-abcdef", false, 404, "User account not found."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnlineSettings s = Settings();
    s.serverKey = c.serverKey;
    NakamaClient client(s, http_);
    DeviceLogin login = Login(c.deviceId);
    login.create = c.create;
    BackendError error;
    EXPECT_EQ(LogIn(client, login, &error), std::nullopt);
    EXPECT_FALSE(client.HasSession());
    EXPECT_EQ(error.httpStatus, c.status);
    EXPECT_EQ(error.message, c.message);
    EXPECT_NE(error.Report().find(c.message), std::string::npos) << error.Report();
  }
  // Counted over all the rows: no refused login left a player behind.
  EXPECT_EQ(backend_.AccountCount(), 0);
}

TEST_F(NakamaClientTest, StatisticsAreStoredPerPlayerAndOverwritten) {
  NakamaClient client(Settings(), http_);
  ASSERT_TRUE(LogIn(client, Login("device-0001-abcdef")));
  EXPECT_EQ(Update(client, {{"PlayTime", 5}}), std::nullopt);
  // Two statistics in one call, answered by a single success callback.
  EXPECT_EQ(Update(client, {{"Level", 2}, {"GetCoinRV", 1}}), std::nullopt);
  EXPECT_EQ(Update(client, {{"Level", 3}}), std::nullopt);
  EXPECT_EQ(backend_.Statistic("device-0001-abcdef", "PlayTime"), 5);
  EXPECT_EQ(backend_.Statistic("device-0001-abcdef", "Level"), 3);
  EXPECT_EQ(backend_.Statistic("device-0001-abcdef", "GetCoinRV"), 1);
  // Writes are counted per statistic, not per call: 1 + 2 + 1 makes 4. The overwritten Level 2 is
  // still among them, though the stored value is 3.
  EXPECT_EQ(backend_.StatisticWrites().size(), 4u);
  EXPECT_TRUE(backend_.Refusals().empty());
}

TEST_F(NakamaClientTest, CallsWithoutASessionFailWithoutARequest) {
  NakamaClient client(Settings(), http_);
  std::optional<BackendError> failed = Update(client, {{"Level", 1}});
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->message, "not logged in");
  // The client itself refuses the call, yet reports it through the same failure callback as an
  // answer from the backend.
  EXPECT_EQ(backend_.RequestCount(), 0);
}

TEST_F(NakamaClientTest, AnExpiringSessionIsRenewedBeforeTheCall) {
  // The session token is a JWT that carries its expiry; the client reads it against its clock.
  NakamaClient client(Settings(), http_);
  ASSERT_TRUE(LogIn(client, Login("device-0001-abcdef")));
  // The starting point for the counts below: the first write adds 1 request, the second adds 2,
  // hence + 3 in the end.
  int requests = backend_.RequestCount();
  client.SetClock([] { return int64_t{0}; });  // long before the expiry: the token is used as it is
  EXPECT_EQ(Update(client, {{"Level", 1}}), std::nullopt);
  EXPECT_EQ(backend_.RequestCount(), requests + 1);
  // 2 to the 40th is about 1.1 trillion seconds, while present-day expiry times are near 1.7
  // billion. By this clock the renewed token has expired too, so the count also shows that a call
  // renews once and then goes on.
  client.SetClock([] { return int64_t{1} << 40; });  // past it: renewed first
  EXPECT_EQ(Update(client, {{"Level", 2}}), std::nullopt);
  EXPECT_EQ(backend_.RequestCount(), requests + 3) << "a renewal, then the write";
  EXPECT_EQ(backend_.Statistic("device-0001-abcdef", "Level"), 2);
  EXPECT_TRUE(backend_.Refusals().empty());
}

TEST_F(NakamaClientTest, EveryFailureModeEndsInTheFailureCallback) {
  struct Case {
    const char* name;
    std::optional<ReferenceBackend::Mode> mode;  // none: the backend is down
    std::string expected;                        // in the report
  };
  // The expected texts come from different places: "connect failed" and "timeout" have no HTTP
  // status, the 500 carries the backend's code and message, and the garbage row fails in spite of
  // its status 200 because the body cannot be read as a session.
  const Case cases[] = {
      {"down", std::nullopt, "connect failed"},
      {"server error", ReferenceBackend::Mode::ServerError, "HTTP 500 (code 13): Internal server error"},
      {"slow past the time-out", ReferenceBackend::Mode::Slow, "timeout"},
      {"garbage", ReferenceBackend::Mode::Garbage, "HTTP 200: the answer is not a session"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.mode) {
      // The first row stopped the backend, so the rows that need an answer start it again.
      ASSERT_TRUE(backend_.Start());
      backend_.SetMode(*c.mode);
    } else {
      backend_.Stop();
    }
    NakamaClient client(Settings(), http_);
    BackendError error;
    EXPECT_EQ(LogIn(client, Login("device-0001-abcdef"), &error), std::nullopt);
    EXPECT_NE(error.Report().find(c.expected), std::string::npos) << error.Report();
    EXPECT_FALSE(client.HasSession());
  }
}

TEST_F(NakamaClientTest, StatisticFailuresAfterALoginAreReported) {
  struct Case {
    const char* name;
    std::optional<ReferenceBackend::Mode> mode;
    std::string expected;
  };
  const Case cases[] = {
      {"expired token", ReferenceBackend::Mode::ExpiredTokens, "HTTP 401 (code 16): Auth token invalid"},
      {"server error", ReferenceBackend::Mode::ServerError, "HTTP 500"},
      {"garbage", ReferenceBackend::Mode::Garbage, "does not acknowledge every statistic"},
      {"slow", ReferenceBackend::Mode::Slow, "timeout"},
      {"down", std::nullopt, "connect failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(backend_.Start());
    // Undoes the mode left by the row before, as the login has to pass before the write can fail.
    backend_.SetMode(ReferenceBackend::Mode::Normal);
    NakamaClient client(Settings(), http_);
    // From the second row on the player is known and LogIn gives false inside the optional, which
    // still counts as logged in.
    ASSERT_TRUE(LogIn(client, Login("device-0001-abcdef")));
    // Set after the login has settled, so the failure hits just the statistics call.
    if (c.mode) backend_.SetMode(*c.mode);
    else backend_.Stop();
    std::optional<BackendError> failed = Update(client, {{"Level", 4}});
    ASSERT_TRUE(failed);
    EXPECT_NE(failed->Report().find(c.expected), std::string::npos) << failed->Report();
  }
}

TEST_F(NakamaClientTest, LeaderboardRecordsAreWrittenAndListedBestFirst) {
  backend_.CreateLeaderboard("seasons");
  // Two clients, each with its own session, share one HTTP object; their requests can be in flight
  // together.
  NakamaClient a(Settings(), http_), b(Settings(), http_);
  ASSERT_TRUE(LogIn(a, Login("device-000a-abcdef")));
  ASSERT_TRUE(LogIn(b, Login("device-000b-abcdef")));
  int written = 0;
  // Both writes go out before the Settle, the lower score first, so the order checked below comes
  // from the scores and not from the order of the calls.
  a.WriteLeaderboardRecord("seasons", 3, [&] { ++written; }, [](const BackendError& e) { ADD_FAILURE() << e.Report(); });
  b.WriteLeaderboardRecord("seasons", 7, [&] { ++written; }, [](const BackendError& e) { ADD_FAILURE() << e.Report(); });
  Settle();
  EXPECT_EQ(written, 2);

  std::vector<LeaderboardEntry> shown;
  a.ListLeaderboardRecords("seasons", 10, [&](const std::vector<LeaderboardEntry>& e) { shown = e; },
                           [](const BackendError& e) { ADD_FAILURE() << e.Report(); });
  Settle();
  ASSERT_EQ(shown.size(), 2u);
  // Client a asked for the list, yet the score of b comes first: the list covers the board, not
  // just the caller's own records.
  EXPECT_EQ(shown[0].score, 7);
  EXPECT_EQ(shown[0].rank, 1);
  EXPECT_EQ(shown[1].score, 3);
  EXPECT_FALSE(shown[1].username.empty());

  std::optional<BackendError> missing;
  a.WriteLeaderboardRecord("no-such-board", 1, [] {}, [&](const BackendError& e) { missing = e; });
  Settle();
  ASSERT_TRUE(missing);
  // The full form of a report: HTTP status, the backend's code in brackets, then its message.
  EXPECT_EQ(missing->Report(), "HTTP 404 (code 5): Leaderboard not found.");
}

TEST_F(NakamaClientTest, DestroyingTheClientDropsItsCallbacks) {
  // Keeps the answer back, so the client is gone before it could arrive.
  backend_.SetMode(ReferenceBackend::Mode::Slow);
  // Declared outside the client's block, so a late callback would still have a live counter to
  // raise.
  int calls = 0;
  {
    NakamaClient client(Settings(), http_);
    client.AuthenticateDevice(Login("device-0001-abcdef"), [&](bool) { ++calls; }, [&](const BackendError&) { ++calls; });
  }
  // Gives a late answer or time-out the chance to call back; without it the zero below would prove
  // little.
  Settle();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(http_->Pending(), 0u);
}

// Needs no backend, hence a plain TEST: TokenExpiry works on the text of the token alone and gives
// the "exp" claim of its middle part.
TEST(NakamaTokens, TheExpiryIsReadFromTheTokensClaims) {
  // {"alg":"HS256","typ":"JWT"} . {"exp":1700000000,"uid":"u"} . signature
  EXPECT_EQ(NakamaClient::TokenExpiry("eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJleHAiOjE3MDAwMDAwMDAsInVpZCI6InUifQ.c2ln"),
            1700000000);
  // No dots means no claims part to read, and the result is 0 instead of an error.
  EXPECT_EQ(NakamaClient::TokenExpiry("opaque-token"), 0);
  // Three parts, but the middle one is not base64url, so this too gives 0.
  EXPECT_EQ(NakamaClient::TokenExpiry("a.!!!.c"), 0);
}

}  // namespace
