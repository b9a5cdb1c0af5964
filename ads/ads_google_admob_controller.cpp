#include "ads/ads_google_admob_controller.h"

#include "core/persisted_keys.h"
#include "engine/core/log.h"

namespace {
/// The smart banner's height in points on a phone.
constexpr int kSmartBannerHeight = 50;
}  // namespace

AdsGoogleAdmobController::AdsGoogleAdmobController(IAdsListener* listener) : _listener(listener) { InitTypeAds(); }

void AdsGoogleAdmobController::InitTypeAds() {
  std::string appId = persisted::AdmobAppId.Read();
  // The SDK's "pause the app while an advert is in front" setting is an iOS one; on the desktop
  // the overlay covers the game and the drivers wait for it.
  engine::Log::Info("appId :{}", appId);
  network_ = ads::FindNetwork(kNetworkName);
  if (!network_) return;
  network_->Initialise(appId);
  // The rewarded slot and its hooks are made by the first request, for the id stored then.
}

void AdsGoogleAdmobController::OnLoadedBannerGoogleAdmob(int possition) {
  std::string id = persisted::AdmobBannerId.Read();
  DestroyBanner();
  engine::Log::Info("OnLoadedBannerGoogleAdmob Id :{}", id);
  if (!network_) return;
  bannerPosition_ = possition != 0 ? engine::BannerPosition::Bottom : engine::BannerPosition::Top;
  _bannerView = network_->CreateBanner(id, kSmartBannerHeight);
  _bannerView->SetListener(ads::OnMainThread(alive_, [this](const engine::AdEvent& e) {
    switch (e.type) {
      case engine::AdEventType::Loaded:
        engine::Log::Info("HandleAdLoaded event received");
        // An AdMob banner shows itself once loaded.
        if (_bannerView) _bannerView->Show(bannerPosition_);
        if (_listener) _listener->OnGoogleAdmodBannerLoad();
        break;
      case engine::AdEventType::FailedToLoad:
        engine::Log::Info("HandleFailedToReceiveAd event received with message: {}", e.message);
        if (_listener) _listener->OnGoogleAdmodBannerLoadFail();
        break;
      case engine::AdEventType::Shown: engine::Log::Info("HandleAdOpened event received"); break;
      case engine::AdEventType::Closed: engine::Log::Info("HandleAdClosed event received"); break;
      default: break;
    }
  }));
  _bannerView->Load();
}

void AdsGoogleAdmobController::DestroyBanner() {
  if (!_bannerView) return;
  _bannerView->Dispose();
  _bannerView.reset();
}

void AdsGoogleAdmobController::OnRequestAdInterstitialGoogleAdmob() {
  std::string id = persisted::AdmobInterstitialId.Read();
  if (_interstitial) _interstitial->Dispose();
  engine::Log::Info("AdmobInterstitialId :{}", id);
  if (!network_) return;
  _interstitial = network_->CreateInterstitial(id);
  _interstitial->SetListener(ads::OnMainThread(alive_, [this](const engine::AdEvent& e) {
    switch (e.type) {
      case engine::AdEventType::Loaded: engine::Log::Info("HandleInterstitialLoaded event received"); break;
      case engine::AdEventType::FailedToLoad:
        engine::Log::Info("HandleInterstitialFailedToLoad event received with message: {}", e.message);
        break;
      case engine::AdEventType::Shown: engine::Log::Info("HandleInterstitialOpened event received"); break;
      case engine::AdEventType::Closed:
        engine::Log::Info("HandleInterstitialClosed event received");
        OnRequestAdInterstitialGoogleAdmob();
        break;
      default: break;
    }
  }));
  _interstitial->Load();
}

void AdsGoogleAdmobController::OnShowAdInterstitialGoogleAdmob() {
  if (InterstitialLoaded()) {
    _interstitial->Show();
  } else {
    engine::Log::Info("Interstitial is not ready yet");
  }
}

void AdsGoogleAdmobController::OnRequestAdRewardedGoogleAdmob() {
  std::string id = persisted::AdmobRewardedId.Read();
  if (RewardedLoaded() || !network_) return;
  engine::Log::Info("OnRequestAdRewardedGoogleAdmob---->");
  engine::Log::Info("OnRequestAdRewardedGoogleAdmob Id :{}", id);
  // One rewarded slot for the whole run, as the SDK has; a new id (a download changed it) gets a
  // new slot.
  if (!_rewardBasedVideo || id != rewardedUnit_) {
    if (_rewardBasedVideo) _rewardBasedVideo->Dispose();
    rewardedUnit_ = id;
    _rewardBasedVideo = network_->CreateRewarded(id);
    _rewardBasedVideo->SetListener(ads::OnMainThread(alive_, [this](const engine::AdEvent& e) { OnRewardedEvent(e); }));
  }
  _rewardBasedVideo->Load();
}

void AdsGoogleAdmobController::OnShowAdRewardedGoogleAdmob() {
  if (RewardedLoaded()) {
    _rewardBasedVideo->Show();
  } else {
    OnRequestAdRewardedGoogleAdmob();
  }
}

void AdsGoogleAdmobController::OnRewardedEvent(const engine::AdEvent& e) {
  switch (e.type) {
    case engine::AdEventType::Loaded:
      engine::Log::Info("HandleRewardBasedVideoLoaded event received");
      if (_listener) _listener->OnRewardedAdsLoaded();
      break;
    case engine::AdEventType::FailedToLoad:
      engine::Log::Info("HandleRewardBasedVideoFailedToLoad event received with message: {}", e.message);
      break;
    case engine::AdEventType::Shown: engine::Log::Info("HandleRewardBasedVideoOpened event received"); break;
    case engine::AdEventType::Rewarded:
      _watchEndVideo = true;
      if (_listener) _listener->OnWatchEndRewardedAds();
      break;
    case engine::AdEventType::Closed:
      OnRequestAdRewardedGoogleAdmob();
      if (_watchEndVideo) {
        _watchEndVideo = false;
      } else if (_listener) {
        _listener->HandleRewardBasedVideoClosed();
      }
      break;
    case engine::AdEventType::FailedToShow:
      // Nothing came on screen and the video is used up: the caller hears a close without reward.
      OnRequestAdRewardedGoogleAdmob();
      if (_listener) _listener->HandleRewardBasedVideoClosed();
      break;
    default: break;
  }
}
