// BackendManager in a running engine against the reference backend: the login before the first
// frame, "PlayTime" after it, reports while logged in, and every way of being offline, each silent
// to the player and written to the log.

#include "online/backend_manager.h"

#include <algorithm>

#include "core/persisted_keys.h"
#include "online_test.h"

namespace {

using engine::LogLevel;
using onlinetest::LogCapture;
using testsupport::ReferenceBackend;

// Puts the component under test into a scene, runs frames and compares what the backend recorded
// with what the log captured. Create hands over the settings before a frame has run, Step runs
// frames while requests may still be in flight, and Settle lets them finish. A test that reads the
// log starts its LogCapture before the manager whose lines it counts. The device id and the launch
// count live in the persisted store, which outlasts a cleared scene.
class BackendManagerTest : public onlinetest::OnlineTest {
 protected:
  // A Create declared here hides the base's overloads, so the using-declaration below brings back
  // Create(name), which this body calls.
  BackendManager& Create(OnlineSettings settings) {
    BackendManager& m = Create("BackendManager").AddComponent<BackendManager>();
    m.SetSettings(std::move(settings));
    return m;
  }
  using OnlineTest::Create;
  // Read from the store at each call, so it shows the id as the manager left it after a login.
  std::string DeviceId() const { return persisted::BackendDeviceId.Read(); }
  /// The writes the backend took, sorted: reports in flight together may arrive in any order.
  std::vector<std::string> Writes() const {
    std::vector<std::string> out;
    for (const auto& w : backend_.StatisticWrites()) out.push_back(w.name + "=" + std::to_string(w.value));
    // The order is that of text, not of numbers: "Level=10" would sort before "Level=3".
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(BackendManagerTest, LoginSendsTheStoredLaunchCountThenReports) {
  LogCapture log;
  persisted::PlayTime.Write(5);  // a fifth launch, as the launch counter left it
  BackendManager& manager = Create(Settings());
  EXPECT_EQ(BackendManager::instance.Get(), &manager);
  Step();  // the login goes out before the first frame's updates
  // Just the login is in flight. "PlayTime" needs the session, so it follows once the answer is
  // handled.
  EXPECT_EQ(http_->Pending(), 1u);
  Settle();
  EXPECT_TRUE(manager.IsLoggedIn());
  EXPECT_EQ(backend_.AccountCount(), 1);
  EXPECT_EQ(backend_.Statistic(DeviceId(), "PlayTime"), 5);

  manager.SavePlayerData("Level", 3);
  // Goes out under the name "Level" too, so the list below holds both Level=3 and Level=4.
  manager.SavePlayerLevel(4);
  manager.SavePlayerData("GetCoinRV", 2);
  Settle();
  EXPECT_EQ(Writes(), (std::vector<std::string>{"GetCoinRV=2", "Level=3", "Level=4", "PlayTime=5"}));
  // Three saves and the "PlayTime" sent after the login make four.
  EXPECT_EQ(log.Count("User statistics updated", LogLevel::Info), 4);
  EXPECT_EQ(log.Count("Backend login successful", LogLevel::Info), 1);
  EXPECT_EQ(log.Count("", LogLevel::Error), 0) << log.All();
}

TEST_F(BackendManagerTest, TheSameInstallationFindsItsPlayerAgain) {
  Create(Settings());
  Settle();
  std::string id = DeviceId();
  EXPECT_EQ(id.size(), 32u);
  // Frees BackendManager::instance as well: with the first manager still there, the second would
  // give way and send no login.
  Scene().Clear();  // the next run, on the same store

  LogCapture log;
  Create(Settings());
  Settle();
  EXPECT_EQ(DeviceId(), id);
  EXPECT_EQ(backend_.AccountCount(), 1);
  EXPECT_TRUE(log.Contains("Backend login successful (known player)"));
}

TEST_F(BackendManagerTest, AReportBeforeTheLoginAnsweredIsDropped) {
  LogCapture log;
  BackendManager& manager = Create(Settings());
  Step();
  manager.SavePlayerData("Level", 1);  // the login is still on its way
  Settle();
  EXPECT_TRUE(manager.IsLoggedIn());
  // No launch count was written here, and "PlayTime" is still sent, with 0.
  EXPECT_EQ(Writes(), (std::vector<std::string>{"PlayTime=0"})) << "dropped, not queued";
  EXPECT_TRUE(log.Contains("Statistic \"Level\" dropped: not logged in"));
}

TEST_F(BackendManagerTest, ASeasonCompletedOfflineSendsNothingThenOrLater) {
  backend_.Stop();
  LogCapture log;
  BackendManager& manager = Create(Settings());
  Settle();
  EXPECT_FALSE(manager.IsLoggedIn());
  manager.SavePlayerData("Level", 2);
  // Asserted, because with the backend still down the request count of 0 below would prove nothing
  // about retries.
  ASSERT_TRUE(backend_.Start());  // the backend is back: still nothing, no retry, nothing kept
  // Many frames with the backend reachable, so that a retry made by the frame updates would show.
  Step(120);
  Settle();
  manager.SavePlayerData("Level", 3);
  Settle();
  EXPECT_EQ(backend_.RequestCount(), 0);
  EXPECT_EQ(log.Count("Backend login failed: connect failed", LogLevel::Info), 1) << log.All();
  EXPECT_EQ(log.Count("", LogLevel::Warning) + log.Count("", LogLevel::Error), 0) << log.All();
}

TEST_F(BackendManagerTest, EachLoginFailureIsLoggedAndLeavesTheGameOffline) {
  struct Case {
    const char* name;
    ReferenceBackend::Mode mode;
    std::string logged;
  };
  const Case cases[] = {
      {"500", ReferenceBackend::Mode::ServerError, "Backend login failed: HTTP 500 (code 13): Internal server error"},
      {"slow", ReferenceBackend::Mode::Slow, "Backend login failed: timeout"},
      {"garbage", ReferenceBackend::Mode::Garbage, "Backend login failed: HTTP 200: the answer is not a session"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend_.SetMode(c.mode);
    // One capture per case, so the count of 1 below cannot include a line from an earlier case.
    LogCapture log;
    BackendManager& manager = Create(Settings());
    Settle();
    EXPECT_FALSE(manager.IsLoggedIn());
    // Taken after the failed login, which may itself have reached the backend; the report must add
    // nothing to it.
    int requests = backend_.RequestCount();
    manager.SavePlayerData("Level", 1);
    Settle();
    EXPECT_EQ(backend_.RequestCount(), requests) << "dropped while logged out";
    EXPECT_EQ(log.Count(c.logged, LogLevel::Info), 1) << log.All();
    // The next case needs the instance free, or its manager would not log in.
    Scene().Clear();
  }
  backend_.SetMode(ReferenceBackend::Mode::Normal);
  EXPECT_TRUE(backend_.StatisticWrites().empty());
}

TEST_F(BackendManagerTest, AnExpiredSessionFailsEachReportOnceWithAnErrorLine) {
  LogCapture log;
  BackendManager& manager = Create(Settings());
  Step();
  backend_.SetMode(ReferenceBackend::Mode::ExpiredTokens);  // the login passes, its token does not
  Settle();
  ASSERT_TRUE(manager.IsLoggedIn());
  manager.SavePlayerData("Level", 2);
  Settle();
  EXPECT_EQ(log.Count("User statistics update failed: HTTP 401 (code 16): Auth token invalid", LogLevel::Error), 2)
      << "PlayTime and Level, each once: no retry\n" << log.All();
  // The login and the two refused reports; a retry or a renewed session would raise the count.
  EXPECT_EQ(backend_.RequestCount(), 3);
}

TEST_F(BackendManagerTest, WithoutSettingsTheGamePlaysOffline) {
  LogCapture log;
  BackendManager& manager = Create(OnlineSettings{});
  Settle();
  manager.SavePlayerData("Level", 1);
  EXPECT_FALSE(manager.IsLoggedIn());
  EXPECT_EQ(backend_.RequestCount(), 0);
  EXPECT_TRUE(log.Contains("Backend login skipped"));
  EXPECT_FALSE(persisted::BackendDeviceId.Read().size()) << "no id is made for a run that never logs in";
}

TEST_F(BackendManagerTest, TheServerKeyNeverReachesTheLog) {
  LogCapture log;
  OnlineSettings wrongKey = Settings();
  // A wrong key makes the login fail, so the log gets a failure line in which the key could turn
  // up.
  wrongKey.serverKey = "a-very-secret-key";
  Create(wrongKey);
  Settle();
  // Shows that the key was really sent and refused; without this the two checks below would also
  // pass if no login had happened.
  EXPECT_TRUE(log.Contains("Server key invalid")) << log.All();
  EXPECT_FALSE(log.Contains("a-very-secret-key"));
  // The header value starts with "Basic ", six characters; substr(6) leaves the encoded key, which
  // must not be logged either.
  EXPECT_FALSE(log.Contains(engine::BasicAuthorization("a-very-secret-key", "").substr(6)));
}

TEST_F(BackendManagerTest, ASecondManagerGivesWayToTheFirst) {
  BackendManager& first = Create(Settings());
  Create(Settings());
  Settle();
  EXPECT_EQ(BackendManager::instance.Get(), &first);
  EXPECT_EQ(backend_.AccountCount(), 1);
  EXPECT_EQ(backend_.RequestCount(), 2) << "one login and its PlayTime";
}

TEST_F(BackendManagerTest, ACorruptStoredDeviceIdIsReplacedWithAWarning) {
  // Six characters with a space in them, while the backend wants 10 to 128 bytes and no spaces.
  persisted::BackendDeviceId.Write("bad id");
  LogCapture log;
  Create(Settings());
  Settle();
  EXPECT_NE(DeviceId(), "bad id");
  EXPECT_EQ(DeviceId().size(), 32u);
  EXPECT_EQ(log.Count("Store key \"BackendDeviceId\"", LogLevel::Warning), 1) << log.All();
  // The new id was in place before the login, so the backend accepted it and made the player.
  EXPECT_EQ(backend_.AccountCount(), 1);
}

}  // namespace
