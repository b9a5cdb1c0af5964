#pragma once
// The game's front for the adverts it really shows: rewarded videos (a second try, the bonus
// level again, free coins), interstitials between races and a banner, spread over three networks
// (AppLovin, Facebook Audience Network "FAN", Google AdMob) in orders downloaded with the
// publisher settings, falling back when the chosen one has nothing loaded. At launch it seeds and
// counts the publisher settings, downloads them and only then starts the networks; it also offers
// the publisher actions rate, share and contact. One object named "GameAds", kept across scene
// loads. Every network callback reaches it on the main thread (ads/network_listener.h).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ads/ads_google_admob_controller.h"
#include "ads/applovin_adapter.h"
#include "ads/i_ads_listener.h"
#include "ads/publisher_config.h"
#include "ads/setting_api.h"
#include "engine/core/event.h"
#include "engine/net/http_client.h"
#include "engine/scene/component.h"

class GameAds : public engine::Component, public IAdsListener {
 public:
  static inline engine::Ref<GameAds> Instance;
  /// A rewarded video earned its reward / was closed without it.
  static inline engine::Event<> OnWatchVideoGiftEvent;
  static inline engine::Event<> OnWatchVideoGiftCloseEvent;
  static inline engine::Event<> OnBannerShow;
  static inline engine::Event<> OnBannerHide;

  GameAds() = default;
  explicit GameAds(PublisherConfig config) : config_(std::move(config)) {}

  bool _rewardLoadedAdmob = false;
  bool _rewardedLoadedApplovin = false;
  bool isLoaderFANRewarded = false;
  /// FAN has an interstitial loaded.
  bool isLoaded = false;
  int sortAd = 0;
  int _sortAdInter = 0;
  std::vector<int32_t> _sortInterstitial;
  std::vector<int32_t> _sortRewared;
  bool justShowInterstitial = false;
  /// Purpose of the pending rewarded video: 0 none, 1 a reward is owed.
  int _type = 0;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void ShowRewardedVideo();
  void Show_RewardedVideo(int type);
  bool GetReloadedRewarded() const { return _rewardLoadedAdmob || _rewardedLoadedApplovin || isLoaderFANRewarded; }
  bool GetReloadedAdmob() const { return _rewardLoadedAdmob; }
  bool GetReloadedRewardedApplovin() const { return _rewardedLoadedApplovin; }
  bool GetLoadedRewardedFAN() const { return isLoaderFANRewarded; }
  /// Maybe shows an interstitial: after a connectivity probe, by the season's chance.
  void MainAds_ShowInterstitial();
  void ShowInterstital();
  /// The interstitial chance in percent for `season` from the stored bands.
  static int InterstitialChance(int season);

  /// Starts the networks (after the settings arrived).
  void InitGameAds();
  void InitValueConfig();
  void LoadBanner();
  void DestroyAllAds();
  bool NetworksStarted() const { return networksStarted_; }
  /// AppLovin's events, as text.
  void onAppLovinEventReceived(std::string_view ev);

  // IAdsListener (the AdMob adapter).
  void OnWatchEndRewardedAds() override;
  void OnRewardedAdsLoaded() override;
  void HandleRewardBasedVideoClosed() override;
  void OnGoogleAdmodBannerLoad() override;
  void OnGoogleAdmodBannerLoadFail() override;

  // Publisher settings and actions.
  void LoadSettingSuccess(const std::vector<DataScripts::Config>& configs);
  void Rate();
  void ShareFriend();
  void MoreApps() {}
  void Contact();
  const PublisherConfig& Config() const { return config_; }

 private:
  void SeedOrCountLaunch();
  void StartSettingsDownload();
  void OnSettingsResponse(const engine::HttpResponse& response);
  void OnProbeAnswer(bool connected);
  /// Queues the reward on the main-thread dispatcher (a routine that raises the gift event).
  void RequestUIThread();
  void OnCloseVideo();
  void CreateFanInterstitial();
  void CreateFanRewarded();
  void LoadFanBanner();
  void ShowAdmobBanner();
  /// Rewarded fallback when the chosen network has nothing: AdMob, then AppLovin. Returns the
  /// network shown, or empty.
  std::string ShowRewardedFallback();

  PublisherConfig config_;
  std::unique_ptr<AdsGoogleAdmobController> _adsGoogleAdmobController;
  AppLovinAdapter appLovin_;
  std::unique_ptr<engine::BannerAd> adView;
  std::unique_ptr<engine::InterstitialAd> interstitialAd;
  std::unique_ptr<engine::RewardedAd> rewardedVideoAd;
  bool fanRewardEarned_ = false;     // the FAN video now showing was watched to the end
  bool applovinRewardApproved_ = false;
  bool networksStarted_ = false;
  engine::HttpClient::RequestId settingsRequest_ = 0;
  engine::HttpClient::RequestId probeRequest_ = 0;
  ads::AliveToken alive_ = ads::MakeAliveToken();
};
