// The rotation over the three networks: order codes, fallback, reward outcomes, threads, the
// interstitial decision (chance bands, cooldown, connectivity, "RemoveAds").

#include <gtest/gtest.h>

#include <thread>

#include "ads/ads_fixture.h"
#include "core/persisted_keys.h"
#include "core/season_manager.h"
#include "support/local_http_server.h"

namespace {

using adstest::AdsTest;
using adstest::NetworkFill;
using adstest::NetworkIds;
using adstest::VideoOutcome;
using Names = std::vector<std::string>;

using RotationTest = AdsTest;

// The rewarded order "2,1" reads code 2 as AppLovin and code 1 as AdMob, and it wraps when it runs
// out, so three shows give AppLovin, AdMob and AppLovin again. Every video is watched past its
// end, so each of the three must also leave one "ad_rewarded" line.
TEST_F(RotationTest, RewardedOrderCodesRotateOverTheNetworks) {
  GameAds& ads = StartNetworks(NetworkIds("2,1"));
  for (int i = 0; i < 3; ++i) {
    ads.Show_RewardedVideo(1);
    WatchAndClose(kAdvertSeconds + 0.1f);
  }
  EXPECT_EQ(RequestedNetworks(), (Names{"AppLovin", "AdMob", "AppLovin"}));
  EXPECT_EQ(Lines("ad_rewarded").size(), 3u);
}

// Interstitial codes differ from the rewarded ones: here 3 is AdMob, 1 is AppLovin, 4 is FAN and 2
// shows nothing. With "3,1,4,2" the fourth call is recorded as "null" and still uses up its turn,
// and the fifth wraps back to AdMob.
TEST_F(RotationTest, InterstitialOrderCodesNameAppLovinAdMobAndFanAndTwoShowsNothing) {
  GameAds& ads = StartNetworks(NetworkIds("2,1", "3,1,4,2"));
  for (int i = 0; i < 5; ++i) {
    ads.ShowInterstital();
    // The fourth turn opens no advert, so closing has to depend on the overlay.
    if (Overlay().Showing()) WatchAndClose(kAdvertSeconds + 0.1f);
  }
  EXPECT_EQ(RequestedNetworks(), (Names{"AdMob", "AppLovin", "FAN", "null", "AdMob"}));
  EXPECT_TRUE(ads.justShowInterstitial);
}

TEST_F(RotationTest, AChosenNetworkWithNothingLoadedFallsBack) {
  struct Case {
    const char* order;
    // The fill flags are in the order AppLovin, FAN, AdMob, as the cases show: {1, 0, 1} leaves
    // FAN empty and {1, 1, 0} leaves AdMob empty.
    NetworkFill fill;
    const char* shown;
  };
  // AdMob is the first substitute for FAN and for AppLovin. AppLovin steps in when AdMob is empty,
  // even though FAN is loaded in the third case, and also when FAN was chosen and AdMob is empty
  // too.
  const Case cases[] = {
      {"3", {1, 0, 1}, "AdMob"},     // FAN empty
      {"2", {0, 1, 1}, "AdMob"},     // AppLovin empty
      {"1", {1, 1, 0}, "AppLovin"},  // AdMob empty
      {"3", {1, 0, 0}, "AppLovin"},  // FAN and AdMob empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("order ") + c.order + ", shown " + c.shown);
    // Each case expects exactly one requested network, so the trace and the scene of the case
    // before are emptied first.
    trace.clear();
    Scene().Clear();
    Step();
    GameAds& ads = StartNetworks(NetworkIds(c.order), c.fill);
    ads.Show_RewardedVideo(1);
    EXPECT_EQ(RequestedNetworks(), Names{c.shown});
    WatchAndClose(kAdvertSeconds + 0.1f);
  }
}

TEST_F(RotationTest, WithEveryNetworkEmptyNothingShowsAndTheCallerHearsAClose) {
  GameAds& ads = StartNetworks(NetworkIds("2,1,3"), {0, 0, 0});
  // Created before the show, so that it counts the gifts and closes which that show causes.
  VideoOutcome outcome;
  EXPECT_FALSE(ads.GetReloadedRewarded());
  ads.Show_RewardedVideo(1);
  Step(2);
  EXPECT_FALSE(Overlay().Showing());
  // A show that finds no network is still traced, under the name "null". The caller gets one close
  // and no gift, so code waiting for the video to end is not left hanging, and _type is back at 0.
  EXPECT_EQ(RequestedNetworks(), Names{"null"});
  EXPECT_EQ(outcome.gifts, 0);
  EXPECT_EQ(outcome.closes, 1);
  EXPECT_EQ(ads._type, 0);
  ads.ShowInterstital();
  EXPECT_FALSE(Overlay().Showing());
}

// Runs all six pairs of network and outcome. Gift and close exclude each other: a video watched to
// the end gives one gift and no close, and one closed early gives one close and no gift. Either
// way _type must return to 0.
TEST_F(RotationTest, ARewardedVideoGrantsOnceWhenWatchedToTheEndAndNothingWhenClosedEarly) {
  for (const char* order : {"1", "2", "3"}) {
    for (bool toEnd : {true, false}) {
      SCOPED_TRACE(std::string("order ") + order + (toEnd ? ", watched" : ", closed early"));
      Scene().Clear();
      Step();
      GameAds& ads = StartNetworks(NetworkIds(order));
      ASSERT_TRUE(ads.GetReloadedRewarded());
      VideoOutcome outcome;
      ads.Show_RewardedVideo(1);
      ASSERT_TRUE(Overlay().Showing());
      // A tenth of a second past the advert's length counts as watched to the end, and half the
      // length as closed early.
      WatchAndClose(toEnd ? kAdvertSeconds + 0.1f : kAdvertSeconds / 2);
      EXPECT_EQ(outcome.gifts, toEnd ? 1 : 0);
      EXPECT_EQ(outcome.closes, toEnd ? 0 : 1);
      EXPECT_EQ(ads._type, 0);
      EXPECT_EQ(Lines("ad_rewarded").size(), toEnd ? 1u : 0u);
      // The "ad_rewarded" count above is per case, so its lines must not carry over into the next
      // one.
      trace.clear();
    }
  }
}

// Showing with type 0 means that no reward is owed. Even a video watched past its end then raises
// neither a gift nor a close, unlike the same video shown with type 1.
TEST_F(RotationTest, AnAppLovinVideoClosedWhileNoRewardIsOwedGrantsNothing) {
  GameAds& ads = StartNetworks(NetworkIds("2"));
  VideoOutcome outcome;
  ads.Show_RewardedVideo(0);
  WatchAndClose(kAdvertSeconds + 0.1f);
  EXPECT_EQ(outcome.gifts, 0);
  EXPECT_EQ(outcome.closes, 0);
}

/// A network whose rewarded videos report from a thread of their own the moment they are shown,
/// as a real SDK's callback thread would: shown, rewarded, closed.
class ThreadedNetwork : public engine::AdNetwork {
 public:
  // Both Load and Show call the listener directly, so SetListener has to come before either of
  // them.
  struct Video : engine::RewardedAd {
    void SetListener(Listener l) override { listener = std::move(l); }
    void Load() override {
      // The thread is joined before loaded is set, so IsLoaded still answers false while the
      // listener handles the Loaded event.
      std::thread([this] { listener({engine::AdEventType::Loaded, engine::AdKind::Rewarded, "AdMob"}); }).join();
      loaded = true;
    }
    bool IsLoaded() const override { return loaded; }
    void Dispose() override {}
    void Show() override {
      // A show uses the video up: IsLoaded is false until the next Load, also during the events
      // below.
      loaded = false;
      // Joining this thread means that all three events have reached the listener when Show
      // returns. The test can therefore read callbackThread without a race and check that no gift
      // was raised yet.
      std::thread([this] {
        callbackThread = std::this_thread::get_id();
        for (auto type : {engine::AdEventType::Shown, engine::AdEventType::Rewarded, engine::AdEventType::Closed})
          listener({type, engine::AdKind::Rewarded, "AdMob"});
      }).join();
    }
    Listener listener;
    bool loaded = false;
    // Keeps its default value, the id of no thread, until Show has run.
    std::thread::id callbackThread;
  };
  const std::string& Name() const override { return name_; }
  void Initialise(std::string_view) override {}
  /// Slots that never load anything.
  struct Idle : engine::InterstitialAd {
    void SetListener(Listener) override {}
    void Load() override {}
    bool IsLoaded() const override { return false; }
    void Dispose() override {}
    void Show() override {}
  };
  std::unique_ptr<engine::BannerAd> CreateBanner(std::string, int) override { return nullptr; }
  // The slot is a real object that never loads, so only rewarded videos can come from this
  // network.
  std::unique_ptr<engine::InterstitialAd> CreateInterstitial(std::string) override { return std::make_unique<Idle>(); }
  std::unique_ptr<engine::RewardedAd> CreateRewarded(std::string) override {
    auto v = std::make_unique<Video>();
    // The caller owns the video. This plain pointer follows the latest one created and is valid
    // only while that owner keeps it.
    video = v.get();
    return v;
  }
  Video* video = nullptr;

 private:
  // The same name that the events above carry; order code 1 in the test below selects it.
  std::string name_ = "AdMob";
};

// Events raised on a foreign thread must wait for the main loop: no gift while Show runs, one gift
// after a few frames on the main thread, and no second one later.
TEST_F(RotationTest, ARewardFromAnotherThreadIsGrantedOnTheMainThreadOnce) {
  // Install takes ownership of the network, and the reference it returns is cast back to reach the
  // video.
  auto& network = static_cast<ThreadedNetwork&>(services_->Install(std::make_unique<ThreadedNetwork>()));
  GameAds& ads = CreateAds();
  ads.LoadSettingSuccess(NetworkIds("1"));
  Step();
  ASSERT_TRUE(ads.GetReloadedAdmob());
  std::thread::id grantedOn;
  int grants = 0;
  auto gift = GameAds::OnWatchVideoGiftEvent.Subscribe([&] {
    grantedOn = std::this_thread::get_id();
    ++grants;
  });
  ads.Show_RewardedVideo(1);
  // A default id would also differ from the main thread's id, so without this check the next
  // expectation could pass although Show never ran.
  ASSERT_NE(network.video->callbackThread, std::thread::id());
  EXPECT_NE(network.video->callbackThread, std::this_thread::get_id());
  EXPECT_EQ(grants, 0);  // nothing ran on the callback thread
  Step(3);
  EXPECT_EQ(grants, 1);
  EXPECT_EQ(grantedOn, std::this_thread::get_id());
  // Ten more frames show that the queued reward is not delivered again.
  Step(10);
  EXPECT_EQ(grants, 1);
}

// By default seasons below 2 have a chance of 80, seasons 2 to 9 have 90, and from season 10 on it
// is 100. The cases sit on both sides of each edge.
TEST_F(RotationTest, InterstitialChanceFollowsTheSeasonBands) {
  GameAds& ads = StartNetworks();
  (void)ads;
  struct Case {
    int season, chance;
  };
  for (Case c : {Case{0, 80}, {1, 80}, {2, 90}, {9, 90}, {10, 100}, {25, 100}})
    EXPECT_EQ(GameAds::InterstitialChance(c.season), c.chance) << "season " << c.season;

  // The band "0,3" excludes its upper end: season 2 takes the new chance of 50, while season 3
  // falls through to the next band and its 90.
  ads.LoadSettingSuccess({{1, 50, "ShowAdsLow", "0,3"}});
  EXPECT_EQ(GameAds::InterstitialChance(2), 50);
  EXPECT_EQ(GameAds::InterstitialChance(3), 90);

  // Text that is not a band must not stop the lookup. Season 1 matches no other band and ends at
  // 100, season 2 is still covered by the 90 band, and the warning names the setting.
  persisted::ShowAdsLow.Write("zero");
  EXPECT_EQ(GameAds::InterstitialChance(1), 100);  // the broken band is skipped
  EXPECT_EQ(GameAds::InterstitialChance(2), 90);
  EXPECT_TRUE(Logged(warnings, "ShowAdsLow_String"));
}

/// The interstitial decision with a connectivity probe served on 127.0.0.1.
class InterstitialDecisionTest : public AdsTest {
 protected:
  void SetUp() override {
    server_.Server().Get("/generate_204", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    // One request per connection, so no connection stays open between probes.
    server_.Server().set_keep_alive_max_count(1);
    ASSERT_TRUE(server_.Start());
  }
  GameAds& Start(std::string probe, int removeAds = 0) {
    InstallNetworks();
    PublisherConfig config;
    // The probe address decides whether the game counts as online: the tests pass either the local
    // server or a port where nobody answers.
    config.probeAddress = std::move(probe);
    GameAds& ads = CreateAds(config);
    // Removal and chances are stored before the settings arrive, because the banner may already
    // show as a result of LoadSettingSuccess.
    persisted::RemoveAds.Write(removeAds);
    // All three bands get the same chance, so the result does not depend on the current season.
    for (auto* key : {&persisted::ShowAdsLowChance, &persisted::ShowAdsMediumChance, &persisted::ShowAdsHighChance})
      key->Write(chance_);
    auto settings = NetworkIds();
    settings.push_back({10, 1, "BannerCategory", "1"});
    ads.LoadSettingSuccess(settings);
    StepSeconds(1.0f);
    return ads;
  }
  /// The decision, its probe answered, and the advert (if any) watched and closed.
  void Decide(GameAds& ads) {
    ads.MainAds_ShowInterstitial();
    // The probe's answer comes over a real socket, so the steps have to leave time for the
    // network.
    StepWithNetwork(3);
    if (Overlay().Showing()) WatchAndClose(kAdvertSeconds + 0.1f);
  }
  std::vector<std::string> Skips() const {
    std::vector<std::string> out;
    // The text "reason": with its quotes and colon is 9 characters, so adding 10 also passes the
    // opening quote. For a line ending in "reason":"chance"} the last quote is 16 past the match,
    // which leaves 6 characters: chance. The reason must be the last quoted text on the line.
    for (const auto& l : Lines("ad_skipped")) out.push_back(l.substr(l.find("\"reason\":") + 10, l.rfind('"') - l.find("\"reason\":") - 10));
    return out;
  }
  testsupport::LocalHttpServer server_;
  int chance_ = 100;
};

TEST_F(InterstitialDecisionTest, OnlineAnInterstitialShowsAndTheCooldownSpacesThem) {
  AdManager::interstitialCooldown = 5.0f;
  GameAds& ads = Start(server_.Url("/generate_204"));
  // Waits out the full cooldown, so that the first decision is not skipped for it.
  StepSeconds(5.0f);
  Decide(ads);
  EXPECT_EQ(Lines("ad_shown").size(), 2u);  // the banner, then the interstitial
  Decide(ads);                              // just after it closed
  EXPECT_EQ(Skips(), Names{"cooldown"});
  StepSeconds(5.0f);
  Decide(ads);
  // The banner leaves no "ad_requested" line, so these two are the first and third decisions; the
  // second was skipped.
  EXPECT_EQ(Lines("ad_requested").size(), 2u);
}

TEST_F(InterstitialDecisionTest, OfflineNoInterstitialShows) {
  int port = 0;
  {
    // Started only to obtain a port number. The server is gone at the end of this scope, so a
    // probe to that port finds no listener.
    testsupport::LocalHttpServer gone;
    ASSERT_TRUE(gone.Start());
    port = gone.Port();
  }
  GameAds& ads = Start("http://127.0.0.1:" + std::to_string(port) + "/generate_204");
  Decide(ads);
  EXPECT_EQ(Skips(), Names{"offline"});
  EXPECT_TRUE(Lines("ad_requested").empty());
}

// Removal blocks the adverts that come unasked, while a video the player chooses to watch still
// plays and pays its gift.
TEST_F(InterstitialDecisionTest, RemoveAdsStopsBannerAndInterstitialButNotRewardedVideos) {
  GameAds& ads = Start(server_.Url("/generate_204"), 1);
  EXPECT_TRUE(Lines("ad_shown").empty());  // no banner
  EXPECT_FALSE(Overlay().BannerVisible());
  Decide(ads);
  EXPECT_EQ(Skips(), Names{"RemoveAds"});
  VideoOutcome outcome;
  ads.Show_RewardedVideo(1);
  WatchAndClose(kAdvertSeconds + 0.1f);
  EXPECT_EQ(outcome.gifts, 1);
}

TEST_F(InterstitialDecisionTest, AChanceOfNoneShowsNothing) {
  // Must be set before Start, which writes it into the stored chances.
  chance_ = 0;
  GameAds& ads = Start(server_.Url("/generate_204"));
  Decide(ads);
  EXPECT_EQ(Skips(), Names{"chance"});
}

}  // namespace
