#pragma once
// Fixture of the advert tests: a headless engine with the network client and the ad services,
// the three simulated networks (fill, latency and advert lengths per test), a fresh in-memory
// store, the advert objects of the game scene, and the log and the advert trace captured.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ads/ad_manager.h"
#include "ads/ad_overlay.h"
#include "ads/ad_trace.h"
#include "ads/ads_scene.h"
#include "ads/game_ads.h"
#include "engine/ads/ad_services.h"
#include "engine/ads/simulated_ad_network.h"
#include "engine/core/log.h"
#include "engine/net/http_client.h"
#include "engine/store/key_value_store.h"
#include "support/scene_test.h"

namespace adstest {

struct NetworkFill {
  float appLovin = 1.0f, fan = 1.0f, admob = 1.0f;
};

/// The settings a download would bring for the networks to load anything.
inline std::vector<DataScripts::Config> NetworkIds(std::string rewardedSort = "2,1", std::string interstitialSort = "3,1") {
  return {{1, 0, "ApplovinId", "test-key"},
          {2, 0, "AdmobAppId", "test-app"},
          {3, 0, "AdmobInterstitialId", "admob-inter"},
          {4, 0, "AdmobRewardedId", "admob-rewarded"},
          {5, 0, "FAN_InterstitialId", "fan-inter"},
          {6, 0, "FAN_RewardedId", "fan-rewarded"},
          {7, 0, "FAN_BannerId", "fan-banner"},
          {8, 0, "RewardedSort", rewardedSort},
          {9, 0, "InterstitialSort", interstitialSort}};
}

class AdsTest : public testsupport::SceneTest {
 protected:
  static constexpr float kAdvertSeconds = 1.0f;

  AdsTest() {
    engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
    http_ = &Engine().AddSystem(std::make_unique<engine::HttpClient>());
    services_ = &Engine().AddSystem(std::make_unique<engine::AdServices>());
    oldFilter_ = engine::Log::Filter();
    engine::Log::SetFilter(engine::LogLevel::Info);
    oldSink_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view text) {
      (level == engine::LogLevel::Info ? infos : warnings).emplace_back(text);
    });
    AdManager::interstitialCooldown = 0.0f;
  }
  ~AdsTest() override {
    Scene().Clear();
    AdTrace::SetSink({});
    engine::Log::SetSink(oldSink_);
    engine::Log::SetFilter(oldFilter_);
    AdManager::interstitialCooldown = 30.0f;
  }

  void InstallNetworks(NetworkFill fill = {}) {
    auto add = [this](const char* name, float rate, uint32_t seed) {
      engine::SimulatedAdNetworkSettings s;
      s.name = name;
      s.fillRate = rate;
      s.minLatency = 0.2f;
      s.maxLatency = 0.5f;
      s.interstitialSeconds = kAdvertSeconds;
      s.rewardedSeconds = kAdvertSeconds;
      s.seed = seed;
      services_->Install(engine::CreateSimulatedAdNetwork(std::move(s), services_->Dispatcher()));
    };
    add("AppLovin", fill.appLovin, 1);
    add("FAN", fill.fan, 2);
    add("AdMob", fill.admob, 3);
  }

  /// The advert objects as the game scene adds them; the first frame runs their start-up.
  GameAds& CreateAds(PublisherConfig config = {}) {
    AddAdObjects(Scene(), std::move(config), [this](std::string_view line) { trace.emplace_back(line); });
    Step();
    return *GameAds::Instance.Get();
  }
  /// The settings arrived: the networks start and have a second to load.
  GameAds& StartNetworks(std::vector<DataScripts::Config> settings = NetworkIds(), NetworkFill fill = {}) {
    InstallNetworks(fill);
    GameAds& ads = CreateAds();
    ads.LoadSettingSuccess(settings);
    StepSeconds(1.0f);
    return ads;
  }
  /// Frames in step with the network, as a headless run keeps them.
  void StepWithNetwork(int frames) {
    for (int i = 0; i < frames; ++i) {
      if (http_->Pending() > 0) http_->WaitForCompletion(std::chrono::seconds(10));
      Step();
    }
  }
  AdOverlay& Overlay() { return *AdOverlay::Instance.Get(); }
  /// Watches the advert in front for `seconds`, closes it, and lets the answers and a reload in.
  void WatchAndClose(float seconds) {
    StepSeconds(seconds);
    Overlay().Close();
    StepSeconds(1.0f);
  }
  /// The trace lines of `event`.
  std::vector<std::string> Lines(std::string_view event) const {
    std::vector<std::string> out;
    std::string tag = "\"event\":\"" + std::string(event) + "\"";
    for (const auto& l : trace)
      if (l.find(tag) != std::string::npos) out.push_back(l);
    return out;
  }
  /// The networks named by the "ad_requested" lines, in order ("null" when none had an advert).
  std::vector<std::string> RequestedNetworks() const {
    std::vector<std::string> out;
    for (const auto& l : Lines("ad_requested")) {
      auto at = l.find("\"network\":");
      std::string rest = l.substr(at + 10);
      out.push_back(rest.front() == '"' ? rest.substr(1, rest.find('"', 1) - 1) : "null");
    }
    return out;
  }
  bool Logged(const std::vector<std::string>& lines, std::string_view part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  engine::HttpClient* http_ = nullptr;
  engine::AdServices* services_ = nullptr;
  std::vector<std::string> trace, infos, warnings;

 private:
  engine::LogLevel oldFilter_ = engine::LogLevel::Info;
  engine::Log::Sink oldSink_;
};

/// Counts the rotation's two outcome events while it lives.
struct VideoOutcome {
  VideoOutcome() {
    gift = GameAds::OnWatchVideoGiftEvent.Subscribe([this] { ++gifts; });
    close = GameAds::OnWatchVideoGiftCloseEvent.Subscribe([this] { ++closes; });
  }
  int gifts = 0, closes = 0;
  engine::Subscription gift, close;
};

}  // namespace adstest
