#pragma once
// The sink for a mediation SDK's advert events (banner, interstitial, rewarded video and consent
// dialog, keyed by ad-unit id) and the holder of the advert availability flags the screens ask
// about. No mediation SDK is connected, so its handlers are raised only by tests and a future
// adapter; its request and show operations do nothing. The adverts the game shows go through
// GameAds. One instance for the whole run; it survives scene loads.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

class AdManager : public engine::Component {
 public:
  static inline engine::Ref<AdManager> instance;
  /// Seconds between interstitials; start-up overwrites it with the tuning InterstitialCooldown.
  static inline float interstitialCooldown = 30.0f;
  static inline float defaultAdInterval = 30.0f;
  static inline float adIntervalChange = 0.0f;
  static inline bool rewardedCompleted = false;
  /// A rewarded video is being shown.
  static inline bool rewardedOpened = false;
  static inline int remoteInitialNoAd = 1;
  /// Raised when a rewarded video becomes available.
  static inline engine::Event<> OnRewardedReady;

  /// The backing panel shown behind a loaded banner.
  engine::Ref<engine::GameObject> bannerBackgroundGo;
  bool isRewardedGet = false;
  std::function<void()> interstitialCloseCallback;
  std::function<void()> OnRewardedVideoWatched = [] {};
  std::vector<std::string> _bannerAdUnits{"5a8e7c1f0b2d4e6f8a9c0d1e2f3a4b5c"};
  std::vector<std::string> _interstitialAdUnits{"6b9f8d2a1c3e5f7a9b0d1e2f3a4b5c6d"};
  std::vector<std::string> _rewardedVideoAdUnits{"7c0a9e3b2d4f6a8b0c1e2f3a4b5c6d7e"};

  void Awake() override;
  void OnDestroy() override;
  void Init();

  bool isRewardedReady() const { return _rewardedAvailable; }
  bool interstitialAvailable() const { return _interstitialAvailable; }
  /// Real time since start when the last full-screen advert ended.
  float LastInterstitialTime() const { return _lastInterstitialTime; }
  /// Whether `interstitialCooldown` seconds have passed since the last full-screen advert ended.
  bool InterstitialCooldownPassed() const;
  /// A full-screen advert of any network ended now (GameAds reports its own).
  void FullScreenAdvertEnded();
  void showRewarded(std::function<void()> rewardAction);
  static int CalculateBannerHeight(float bannerHeight);
  /// The backing panel's height in UI reference units (1920 high) for a banner `height` points high.
  static float BannerPanelHeight(float height);

  void showInterstitial(std::function<void()> /*closeCallback*/) {}
  void showRewardedForColor() {}
  void NoAdsBuy() {}
  void RequestInterstitial() {}
  void RequestRewarded() {}
  void RequestBanner() {}
  void UpdateConsentValues() {}
  void SdkInitialized() {}

  // The mediation SDK's events.
  void OnSdkInitializedEvent(std::string_view id);
  void OnConsentDialogLoadedEvent();
  void OnConsentDialogFailedEvent(std::string_view error);
  void OnConsentDialogShownEvent();
  void OnAdLoadedEvent(std::string_view id, float height);
  void OnAdFailedEvent(std::string_view id, std::string_view error);
  void OnAdClickedEvent(std::string_view id);
  void OnAdExpandedEvent(std::string_view id);
  void OnAdCollapsedEvent(std::string_view id);
  void OnInterstitialLoadedEvent(std::string_view id);
  void OnInterstitialFailedEvent(std::string_view id, std::string_view error);
  void OnInterstitialShownEvent(std::string_view id);
  void OnInterstitialClickedEvent(std::string_view id);
  void OnInterstitialDismissedEvent(std::string_view id);
  void OnInterstitialExpiredEvent(std::string_view id);
  void OnRewardedVideoLoadedEvent(std::string_view id);
  void OnRewardedVideoFailedEvent(std::string_view id, std::string_view error);
  void OnRewardedVideoExpiredEvent(std::string_view id);
  void OnRewardedVideoShownEvent(std::string_view id);
  void OnRewardedVideoClickedEvent(std::string_view id);
  void OnRewardedVideoFailedToPlayEvent(std::string_view id);
  void OnRewardedVideoReceivedRewardEvent(std::string_view id, std::string_view label, int amount);
  void OnRewardedVideoClosedEvent(std::string_view id);
  void OnRewardedVideoLeavingApplicationEvent(std::string_view id);

 private:
  void HideBannerBackground(std::string_view id);
  void RunWatchedOnce();

  bool _canCollectPersonalInfo = false;
  bool _shouldShowConsentDialog = false;
  std::optional<bool> _isGdprApplicable = false;
  bool _rewardedAvailable = false;
  bool _interstitialAvailable = false;
  float _lastInterstitialTime = 0.0f;
};
