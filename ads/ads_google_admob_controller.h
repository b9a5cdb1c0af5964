#pragma once
// The AdMob side of the rotation: banner, interstitial and the SDK's single rewarded-video slot,
// created from the stored AdMob ids, reporting back through IAdsListener on the main thread.
// A plain object owned by GameAds. Without an installed "AdMob" network every operation does
// nothing and nothing is ever loaded.

#include <memory>
#include <string>

#include "ads/i_ads_admob.h"
#include "ads/i_ads_listener.h"
#include "ads/network_listener.h"
#include "engine/ads/ad_network.h"

class AdsGoogleAdmobController : public IAdsAdmob {
 public:
  static constexpr const char* kNetworkName = "AdMob";

  /// Runs InitTypeAds.
  explicit AdsGoogleAdmobController(IAdsListener* listener);

  void InitTypeAds() override;
  void OnLoadedBannerGoogleAdmob(int possition) override;
  void OnRequestAdInterstitialGoogleAdmob() override;
  void OnShowAdInterstitialGoogleAdmob() override;
  void OnRequestAdRewardedGoogleAdmob() override;
  void OnShowAdRewardedGoogleAdmob() override;
  void DestroyBanner();

  bool InterstitialLoaded() const { return _interstitial && _interstitial->IsLoaded(); }
  bool RewardedLoaded() const { return _rewardBasedVideo && _rewardBasedVideo->IsLoaded(); }
  bool BannerVisible() const { return _bannerView && _bannerView->Visible(); }

 private:
  void OnRewardedEvent(const engine::AdEvent& event);

  engine::AdNetwork* network_ = nullptr;
  std::unique_ptr<engine::BannerAd> _bannerView;
  std::unique_ptr<engine::InterstitialAd> _interstitial;
  std::unique_ptr<engine::RewardedAd> _rewardBasedVideo;
  std::string rewardedUnit_;
  IAdsListener* _listener = nullptr;
  bool _watchEndVideo = false;
  engine::BannerPosition bannerPosition_ = engine::BannerPosition::Bottom;
  ads::AliveToken alive_ = ads::MakeAliveToken();
};
