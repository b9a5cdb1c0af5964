// The publisher settings: first and later launches, the download against a local server (every
// way it can go wrong is silent to the player, logged and harmless), the body's records, the
// publisher actions.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "ads/ads_fixture.h"
#include "ads/open_address.h"
#include "ads/setting_api.h"
#include "core/persisted_keys.h"
#include "engine/render/image.h"
#include "engine/render/render_system.h"
#include "engine/render/screen_capture.h"
#include "engine/share/share_sheet.h"
#include "support/local_http_server.h"

namespace {

using adstest::AdsTest;

// Runs the advert objects against a local HTTP server whose next answer each test picks. The
// server's threads read the answer and note the request while the test thread sets and reads them,
// so those fields are touched under one mutex.
class PublisherSettingsTest : public AdsTest {
 protected:
  void SetUp() override {
    // The route is registered before the server starts, so no request can arrive ahead of it.
    server_.Server().Get("/api/config/trovikandroid", [this](const httplib::Request& req, httplib::Response& res) {
      std::chrono::milliseconds delay;
      {
        std::lock_guard lock(mutex_);
        ++requests_;
        offerVersion_ = req.get_header_value("H-Offer-version");
        // The delay is copied out so that the sleep happens after the lock is released. Sleeping
        // inside it would block Answer and Requests on the test thread for as long.
        delay = delay_;
        res.status = status_;
        res.set_content(body_, "application/json");
      }
      if (delay.count() > 0) std::this_thread::sleep_for(delay);
    });
    // One request per connection: no server thread is left waiting on a kept-alive connection when
    // the server stops, and each launch connects anew.
    server_.Server().set_keep_alive_max_count(1);
    ASSERT_TRUE(server_.Start());
    engine::Prefs::SetInt("GoldCount", 123);  // something the player earned
  }
  PublisherConfig Config(std::string address) {
    PublisherConfig c;
    c.serviceAddress = std::move(address);
    // The limits are small so that the failure cases cross them: a 1.6 second answer exceeds the 1
    // second timeout, and a body of 8002 bytes exceeds 4096.
    c.totalTimeout = 1.0f;
    c.maxBodyBytes = 4096;
    c.maxLoggedBody = 100;
    c.applovinSdkKey = "build-key";
    return c;
  }
  /// One launch: the advert objects start and the download (if any) is answered.
  GameAds& Launch(PublisherConfig config) {
    // The networks are in place before the advert objects start, since an answered download starts
    // them.
    InstallNetworks();
    GameAds& ads = CreateAds(std::move(config));
    // Each of these frames first waits for a pending request, so the answer is handled before the
    // caller checks anything.
    StepWithNetwork(3);
    return ads;
  }
  // Clears the scene but not the store, which is what makes the next Launch count as a later one.
  void Relaunch() {
    Scene().Clear();
    Step();
  }

  /// What the server answers next, and what it saw; shared with its threads.
  void Answer(int status, std::string body, int delayMs = 0) {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
    delay_ = std::chrono::milliseconds(delayMs);
  }
  int Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::string OfferVersion() {
    std::lock_guard lock(mutex_);
    return offerVersion_;
  }

 private:
  std::mutex mutex_;
  // What a test gets without calling Answer: a successful download of an empty list.
  int status_ = 200;
  std::string body_ = "[]";
  std::chrono::milliseconds delay_{0};
  int requests_ = 0;
  std::string offerVersion_;

 protected:
  testsupport::LocalHttpServer server_;  // last: its threads stop before the answers above go
};

TEST_F(PublisherSettingsTest, FirstLaunchSeedsTheDefaultsLaterLaunchesOnlyCount) {
  // An empty address means no download, so what is in the store afterwards comes from the start-up
  // alone.
  GameAds& ads = Launch(Config(""));
  (void)ads;
  EXPECT_EQ(persisted::FirstOpen.Read(), 1);
  EXPECT_EQ(persisted::PlayTime.Read(), 0);
  EXPECT_TRUE(engine::Prefs::HasKey("InterstitialSort_String"));
  EXPECT_EQ(persisted::InterstitialSort.Read(), "3,1");
  EXPECT_EQ(persisted::RewardedSort.Read(), "2,1");
  EXPECT_EQ(persisted::ShowAdsHighChance.Read(), 100);
  EXPECT_EQ(persisted::ApplovinId.Read(), "build-key");
  // A value unlike the default "3,1", so that seeding again on the next launch would show.
  persisted::InterstitialSort.Write("4");

  Relaunch();
  Launch(Config(""));
  EXPECT_EQ(persisted::PlayTime.Read(), 1);
  EXPECT_EQ(persisted::InterstitialSort.Read(), "4");  // not rewritten
  Relaunch();
  Launch(Config(""));
  // The first launch left 0, and each later one adds 1.
  EXPECT_EQ(persisted::PlayTime.Read(), 2);
}

TEST_F(PublisherSettingsTest, ADownloadStoresBothKeysPerEntryAndStartsTheNetworks) {
  Answer(200, R"([{"id":1,"int_value":50,"key_name":"ShowAdsLow","string_value":"0,3"},
                  {"id":2,"int_value":0,"key_name":"Rate","string_value":"https://play.example.com/app"},
                  {"id":3,"int_value":2,"key_name":"BannerCategory","string_value":"2"}])");
  GameAds& ads = Launch(Config(server_.Url("")));
  EXPECT_EQ(Requests(), 1);
  EXPECT_EQ(OfferVersion(), "1.0");
  EXPECT_TRUE(ads.NetworksStarted());
  // One entry feeds two settings: the text half of ShowAdsLow is the list "0,3" and its integer
  // half is the chance, 50.
  EXPECT_EQ(persisted::ShowAdsLow.Read(), "0,3");
  EXPECT_EQ(persisted::ShowAdsLowChance.Read(), 50);
  EXPECT_EQ(engine::Prefs::GetString("Rate_String"), "https://play.example.com/app");
  // The default of -1 tells a stored 0 from a key that was not written.
  EXPECT_EQ(engine::Prefs::GetInt("Rate_Int", -1), 0);
  EXPECT_EQ(engine::Prefs::GetInt("BannerCategory_Int"), 2);
  // The body has no RewardedSort, so the order is parsed from the seeded default "2,1".
  EXPECT_EQ(ads._sortRewared, (std::vector<int32_t>{2, 1}));
  EXPECT_TRUE(Logged(infos, "Received: [{"));
}

TEST_F(PublisherSettingsTest, AnEmptyListStoresNothingAndStillStartsTheNetworks) {
  // No Answer call: the server's default "[]" is what is under test. A valid but empty list counts
  // as a success.
  GameAds& ads = Launch(Config(server_.Url("")));
  EXPECT_TRUE(ads.NetworksStarted());
  EXPECT_FALSE(engine::Prefs::HasKey("Rate_String"));
  EXPECT_FALSE(engine::Prefs::HasKey("BannerCategory_Int"));
}

TEST_F(PublisherSettingsTest, EveryFailedDownloadIsLoggedAndLeavesTheGameAsItWas) {
  // A server is started and stopped just to learn a port on which nothing listens any more.
  int refusedPort = 0;
  {
    testsupport::LocalHttpServer gone;
    ASSERT_TRUE(gone.Start());
    refusedPort = gone.Port();
  }
  struct Case {
    const char* name;
    int status;
    std::string body;
    int delayMs;
    bool refused;
    const char* logged;  // in an info line, or a warning when `warns`
    bool warns;
  };
  const Case cases[] = {
      {"server error", 500, "[]", 0, false, "answered 500", false},
      {"garbage", 200, "not json {", 0, false, "publisher settings /api/config/trovikandroid", true},
      {"not an array", 200, R"({"key_name":"Rate"})", 0, false, "expected an array of settings", true},
      {"huge body", 200, "[" + std::string(8000, ' ') + "]", 0, false, "too large", false},
      {"slow server", 200, "[]", 1600, false, "timeout", false},
      {"refused", 200, "[]", 0, true, "connect failed", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answer(c.status, c.body, c.delayMs);
    // The captured lines pile up across launches, so they are dropped here; otherwise a message
    // from an earlier case could satisfy this one.
    infos.clear();
    warnings.clear();
    Relaunch();
    std::string address = c.refused ? "http://127.0.0.1:" + std::to_string(refusedPort) : server_.Url("");
    GameAds& ads = Launch(Config(address));
    EXPECT_FALSE(ads.NetworksStarted());
    EXPECT_FALSE(ads.GetReloadedRewarded());
    EXPECT_TRUE(Logged(c.warns ? warnings : infos, c.logged));
    // A failed transfer or status is an info line, while a body that arrives but cannot be used is
    // a warning. The first kind must leave no warning at all.
    if (!c.warns) {
      // The streamed text is evaluated just when the check fails, so front() is not called on an
      // empty list.
      EXPECT_TRUE(warnings.empty()) << warnings.front();
    }
    EXPECT_FALSE(engine::Prefs::HasKey("Rate_String"));
    // The store outlives every relaunch in this loop, so the gold set in SetUp has to survive all
    // the cases.
    EXPECT_EQ(engine::Prefs::GetInt("GoldCount"), 123);
    // Nothing waits for a started network: a video request just reports a close.
    adstest::VideoOutcome outcome;
    // The counter is created inside the loop, so the one close belongs to this request.
    ads.Show_RewardedVideo(1);
    EXPECT_EQ(outcome.closes, 1);
    ads.MainAds_ShowInterstitial();
    EXPECT_FALSE(Overlay().Showing());
  }
}

TEST_F(PublisherSettingsTest, TheLoggedBodyIsCut) {
  // Just over 1000 bytes: below the 4096 accepted, well above the 100 that are logged.
  Answer(200, R"([{"id":1,"int_value":0,"key_name":"Long","string_value":")" + std::string(1000, 'x') + "\"}]");
  Launch(Config(server_.Url("")));
  // Asserted first, because the loop below would pass without checking anything if no such line
  // existed.
  ASSERT_TRUE(Logged(infos, "Received: "));
  for (const auto& line : infos)
    if (line.rfind("Received: ", 0) == 0) {
      // Room for the 10 characters of the prefix, 100 of the body and the closing note on its
      // size.
      EXPECT_LT(line.size(), 160u) << line;
    }
  EXPECT_TRUE(Logged(infos, "bytes)"));
  EXPECT_EQ(engine::Prefs::GetString("Long_String").size(), 1000u);  // stored whole
}

TEST(SettingBody, EntriesAreReadOrLeftOutOneByOne) {
  // Six entries, two kept and four left out. Nulls count as missing values and give 0 and "",
  // whereas a wrong type, a missing name, a bare number or a name of 100 characters drops the
  // entry.
  auto parsed = DataScripts::ParseSettingBody(
      R"([{"key_name":"A","int_value":1,"string_value":"a"},
          {"int_value":2},
          {"key_name":"B","int_value":"three"},
          {"key_name":"C","string_value":null,"int_value":null},
          7,
          {"key_name":")" + std::string(100, 'k') + R"("}])",
      "test body");
  ASSERT_TRUE(parsed.Ok()) << parsed.Error();
  // The sizes are asserted, not just expected, since the lines below index into the lists.
  ASSERT_EQ(parsed->api.config.size(), 2u);
  EXPECT_EQ(parsed->api.config[0].key_name, "A");
  EXPECT_EQ(parsed->api.config[0].string_value, "a");
  EXPECT_EQ(parsed->api.config[1].key_name, "C");
  EXPECT_EQ(parsed->api.config[1].int_value, 0);
  EXPECT_EQ(parsed->api.config[1].string_value, "");
  ASSERT_EQ(parsed->skipped.size(), 4u);
  // Positions count from zero in the body, so the second entry is [1].
  EXPECT_NE(parsed->skipped[0].find("entry [1]"), std::string::npos);
  EXPECT_NE(parsed->skipped[0].find("key_name"), std::string::npos);
  EXPECT_NE(parsed->skipped[1].find("int_value"), std::string::npos);
  EXPECT_NE(parsed->skipped[2].find("expected an object"), std::string::npos);
  EXPECT_NE(parsed->skipped[3].find("longer than"), std::string::npos);
  // Text that is not valid JSON fails as a whole, unlike a bad entry, which costs just itself.
  EXPECT_FALSE(DataScripts::ParseSettingBody("", "test body").Ok());
  EXPECT_FALSE(DataScripts::ParseSettingBody("[1]]", "test body").Ok());
}

TEST(OpenAddress, OnlyHttpsPagesAndMailLinksOpen) {
  struct Case {
    const char* address;
    bool allowed;
  };
  // The first entry names its type because the loop deduces the element type from it; bare braces
  // would give nothing to deduce. The refused addresses include ones with no host or recipient, a
  // user part or a space.
  for (Case c : {Case{"https://play.google.com/store/apps/details?id=x", true}, {"mailto:help@example.com", true},
                 {"HTTPS://example.com", true}, {"http://example.com", false}, {"file:///etc/passwd", false},
                 {"intent://x#Intent;end", false}, {"https://", false}, {"https://user@evil.example", false},
                 {"https://exa mple.com", false}, {"", false}, {"mailto:", false}, {"javascript:alert(1)", false}})
    EXPECT_EQ(ads::AddressAllowed(c.address), c.allowed) << c.address;
}

TEST_F(PublisherSettingsTest, RateShareAndContactUseTheSettings) {
  PublisherConfig config = Config("");
  config.storePage = "https://play.example.com/store";
  config.contactAddress = "help@example.com";
  GameAds& ads = Launch(config);
  // Nothing was downloaded, so the configured store page is used.
  ads.Rate();
  EXPECT_TRUE(Logged(infos, "Open address: https://play.example.com/store"));
  engine::Prefs::SetString("Rate_String", "https://play.example.com/downloaded");
  // The same object now opens the stored address without a relaunch, so the setting is read at
  // each call.
  ads.Rate();
  EXPECT_TRUE(Logged(infos, "Open address: https://play.example.com/downloaded"));
  ads.Contact();
  EXPECT_TRUE(Logged(infos, "Open address: mailto:help@example.com"));

  engine::ShareRequest shared;
  int shares = 0;
  engine::ShareSheet::SetHandler([&](const engine::ShareRequest& r) {
    shared = r;
    ++shares;
  });
  std::filesystem::path file = std::filesystem::path(engine::DataFolder()) / "screenshot.png";
  // A file left by an earlier run would make the existence check below pass for nothing.
  std::filesystem::remove(file);
  ads.ShareFriend();
  EXPECT_EQ(shares, 0);  // the screen is read at the end of the frame
  engine::ScreenCapture::Deliver(engine::Image(8, 4));  // what the renderer hands over then
  ASSERT_EQ(shares, 1);
  EXPECT_EQ(shared.title, "Obstacle Race");
  EXPECT_EQ(shared.subject, "Obstacle Race");
  // The shared link is the stored one that Rate opens, not the configured store page.
  EXPECT_EQ(shared.text, "Download and Enjoy This Amazing Game \nhttps://play.example.com/downloaded");
  EXPECT_EQ(shared.filePath, file.string());
  EXPECT_TRUE(std::filesystem::exists(file));

  // Headless there are no pixels: the text is shared without a file.
  Engine().AddSystem(engine::CreateNullRenderer());
  ads.ShareFriend();
  // The frame has to finish before the share goes out, as nothing is delivered by hand this time.
  Step();
  engine::ShareSheet::SetHandler({});
  ASSERT_EQ(shares, 2);
  EXPECT_TRUE(shared.filePath.empty());
}

}  // namespace
