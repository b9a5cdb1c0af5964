#include "engine/ads/simulated_ad_network.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/ads/ad_presenter.h"

namespace {

using engine::AdEvent;
using engine::AdEventType;

/// Stands in for the game's overlay: keeps the advert in front until the test closes it.
class TestPresenter : public engine::AdPresenter {
 public:
  TestPresenter() { SetCurrent(this); }
  ~TestPresenter() override { SetCurrent(nullptr); }
  bool Present(const engine::AdPresentation& advert, Done done) override {
    if (done_) return false;
    shown.push_back(advert);
    done_ = std::move(done);
    return true;
  }
  void ShowBanner(const std::string& network, engine::BannerPosition, int) override { banner = network; }
  void HideBanner() override { banner.clear(); }
  void Close(bool watchedToEnd) {
    Done done = std::move(done_);
    done_ = nullptr;
    done({watchedToEnd, false});
  }
  std::vector<engine::AdPresentation> shown;
  std::string banner;

 private:
  Done done_;
};

/// One network on a clock the test moves, with the events its listener heard and where.
struct Fixture {
  explicit Fixture(engine::SimulatedAdNetworkSettings s = Settings(1.0f, 1)) {
    s.clock = [this] { return now; };
    network = engine::CreateSimulatedAdNetwork(std::move(s), dispatcher);
    network->Initialise("key");
  }
  static engine::SimulatedAdNetworkSettings Settings(float fill, uint32_t seed) {
    engine::SimulatedAdNetworkSettings s;
    s.name = "Sim";
    s.fillRate = fill;
    s.minLatency = 0.5f;
    s.maxLatency = 2.0f;
    s.failures = {{3, "No fill"}, {2, "Network error"}};
    s.seed = seed;
    return s;
  }
  void Listen(engine::AdUnit& unit) {
    unit.SetListener([this](const AdEvent& e) {
      std::lock_guard lock(mutex);
      threads.push_back(std::this_thread::get_id());
      // What a game adapter does: hand the event to the main thread.
      dispatcher.Post([this, e] { events.push_back(e); });
    });
  }
  void Advance(double seconds) {
    now += seconds;
    dispatcher.Drain(now);
  }
  std::vector<AdEventType> Types() const {
    std::vector<AdEventType> out;
    for (const auto& e : events) out.push_back(e.type);
    return out;
  }

  double now = 0.0;
  engine::MainThreadDispatcher dispatcher;
  std::unique_ptr<engine::AdNetwork> network;
  std::mutex mutex;
  std::vector<std::thread::id> threads;
  std::vector<AdEvent> events;
};

TEST(SimulatedAdNetwork, ALoadIsAnsweredFromTheWorkerAfterItsLatencyAndOnlyThenCountsAsLoaded) {
  Fixture f;
  auto ad = f.network->CreateInterstitial("unit-1");
  f.Listen(*ad);
  ad->Load();
  f.Advance(0.4);  // below the shortest latency
  EXPECT_FALSE(ad->IsLoaded());
  EXPECT_TRUE(f.events.empty());
  f.Advance(1.6);  // past the longest
  ASSERT_EQ(f.Types(), std::vector<AdEventType>{AdEventType::Loaded});
  EXPECT_TRUE(ad->IsLoaded());
  EXPECT_EQ(f.events[0].network, "Sim");
  EXPECT_EQ(f.events[0].unitId, "unit-1");
  ASSERT_EQ(f.threads.size(), 1u);
  EXPECT_NE(f.threads[0], std::this_thread::get_id());
}

TEST(SimulatedAdNetwork, FillRateAndFailureCodesAreSeededAndReplay) {
  auto outcomes = [](uint32_t seed) {
    Fixture f(Fixture::Settings(0.7f, seed));
    std::vector<int> codes;  // -1 filled, else the failure code
    auto ad = f.network->CreateRewarded("unit");
    f.Listen(*ad);
    for (int i = 0; i < 200; ++i) {
      ad->Load();
      f.Advance(2.0);
      codes.push_back(f.events.back().type == AdEventType::Loaded ? -1 : f.events.back().errorCode);
      if (ad->IsLoaded()) ad->Dispose(), ad = f.network->CreateRewarded("unit"), f.Listen(*ad);
    }
    return codes;
  };
  std::vector<int> a = outcomes(7);
  EXPECT_EQ(a, outcomes(7));
  EXPECT_NE(a, outcomes(8));
  int filled = static_cast<int>(std::count(a.begin(), a.end(), -1));
  EXPECT_GT(filled, 110);  // about 140 of 200
  EXPECT_LT(filled, 170);
  EXPECT_GT(std::count(a.begin(), a.end(), 3), 0);
  EXPECT_GT(std::count(a.begin(), a.end(), 2), 0);
}

TEST(SimulatedAdNetwork, LoadsFailWithoutAKeyOrAUnitId) {
  struct Case {
    std::string key, unit;
    int code;
  };
  for (const Case& c : {Case{"", "unit", 0}, Case{"key", "", 1}}) {
    Fixture f;
    f.network->Initialise(c.key);
    auto ad = f.network->CreateInterstitial(c.unit);
    f.Listen(*ad);
    ad->Load();
    f.Advance(2.0);
    ASSERT_EQ(f.Types(), std::vector<AdEventType>{AdEventType::FailedToLoad}) << c.key << "/" << c.unit;
    EXPECT_EQ(f.events[0].errorCode, c.code);
    EXPECT_FALSE(ad->IsLoaded());
  }
}

TEST(SimulatedAdNetwork, ARewardedVideoEarnsItsRewardOnlyWhenWatchedToTheEndAndIsShownOnce) {
  for (bool watched : {true, false}) {
    Fixture f;
    TestPresenter presenter;
    auto ad = f.network->CreateRewarded("unit");
    f.Listen(*ad);
    ad->Load();
    f.Advance(2.0);
    ad->Show();
    EXPECT_FALSE(ad->IsLoaded());
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].kind, engine::AdKind::Rewarded);
    presenter.Close(watched);
    f.Advance(0.0);
    std::vector<AdEventType> expected{AdEventType::Loaded, AdEventType::Shown};
    if (watched) expected.push_back(AdEventType::Rewarded);
    expected.push_back(AdEventType::Closed);
    EXPECT_EQ(f.Types(), expected) << "watched " << watched;
    ad->Show();  // used up
    f.Advance(0.0);
    EXPECT_EQ(f.events.back().type, AdEventType::FailedToShow);
    EXPECT_EQ(presenter.shown.size(), 1u);
  }
}

TEST(SimulatedAdNetwork, AFullScreenAdvertFailsToShowWithoutAPresenter) {
  Fixture f;
  auto ad = f.network->CreateInterstitial("unit");
  f.Listen(*ad);
  ad->Load();
  f.Advance(2.0);
  ad->Show();
  f.Advance(0.0);
  EXPECT_EQ(f.Types(), (std::vector<AdEventType>{AdEventType::Loaded, AdEventType::FailedToShow}));
}

TEST(SimulatedAdNetwork, ADisposedSlotRaisesNothingMore) {
  for (int i = 0; i < 20; ++i) {  // the answer may be on its way while Dispose runs
    Fixture f;
    std::atomic<int> calls{0};
    auto ad = f.network->CreateInterstitial("unit");
    ad->SetListener([&](const AdEvent&) { ++calls; });
    ad->Load();
    ad->Dispose();
    int atDispose = calls;
    f.Advance(2.0);
    EXPECT_EQ(calls, atDispose);
    EXPECT_FALSE(ad->IsLoaded());
  }
}

TEST(SimulatedAdNetwork, ABannerStaysLoadedAndShowsThroughThePresenter) {
  Fixture f;
  TestPresenter presenter;
  auto banner = f.network->CreateBanner("unit", 50);
  f.Listen(*banner);
  banner->Load();
  f.Advance(2.0);
  banner->Show(engine::BannerPosition::Bottom);
  EXPECT_TRUE(banner->Visible());
  EXPECT_EQ(presenter.banner, "Sim");
  EXPECT_EQ(banner->Height(), 50);
  banner->Dispose();
  EXPECT_TRUE(presenter.banner.empty());
}

}  // namespace
