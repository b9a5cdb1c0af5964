#pragma once
// The AppLovin side of the rotation, in the shape of AppLovin's own plugin: the SDK is started
// with a key, preloads one interstitial and one rewarded ("incentivised") video, answers whether
// each is ready, and sends its events as text to the listener object ("LOADEDREWARDED",
// "HIDDENREWARDED", "REWARDAPPROVEDINFO|1|reward", ...), which matches them by substring. The
// texts reach the listener on the main thread. Without an installed "AppLovin" network nothing
// is ever ready and no event is sent.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ads/network_listener.h"
#include "engine/ads/ad_network.h"

class AppLovinAdapter {
 public:
  static constexpr const char* kNetworkName = "AppLovin";
  using EventReceiver = std::function<void(std::string_view)>;

  void InitializeSdk();
  void SetSdkKey(std::string_view key);
  /// Names the scene object that receives the events and how they reach it.
  void SetUnityAdListener(std::string_view objectName, EventReceiver receiver);

  void PreloadInterstitial();
  bool HasPreloadedInterstitial() const;
  void ShowInterstitial();
  void LoadRewardedInterstitial();
  bool IsIncentInterstitialReady() const;
  void ShowRewardedInterstitial();

  const std::string& ListenerName() const { return listenerName_; }

 private:
  void Send(std::string_view text) const;
  void OnInterstitialEvent(const engine::AdEvent& event);
  void OnRewardedEvent(const engine::AdEvent& event);

  engine::AdNetwork* network_ = nullptr;
  std::unique_ptr<engine::InterstitialAd> interstitial_;
  std::unique_ptr<engine::RewardedAd> rewarded_;
  std::string listenerName_;
  EventReceiver receiver_;
  bool rewardApproved_ = false;  // the current video sent its reward
  ads::AliveToken alive_ = ads::MakeAliveToken();
};
