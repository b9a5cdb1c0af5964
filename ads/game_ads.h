#pragma once
// The ad network rotation, as far as the post-race flow uses it.
// Awaiting the ad layer: until it exists no network is started, so no video is ever loaded and
// the interstitial and the rewarded video show nothing.

#include "engine/core/event.h"

class GameAds {
 public:
  /// The live instance; null until the ad layer creates one.
  static inline GameAds* Instance = nullptr;
  /// A rewarded video earned its reward.
  static inline engine::Event<> OnWatchVideoGiftEvent;
  /// A rewarded video was closed without reward.
  static inline engine::Event<> OnWatchVideoGiftCloseEvent;

  bool _rewardLoadedAdmob = false;
  bool _rewardedLoadedApplovin = false;
  bool isLoaderFANRewarded = false;
  /// Purpose of the pending rewarded video: 0 none, 1 a reward is owed.
  int _type = 0;

  bool GetReloadedRewarded() const { return _rewardLoadedAdmob || _rewardedLoadedApplovin || isLoaderFANRewarded; }
  void ShowRewardedVideo() {}
  void Show_RewardedVideo(int type) {
    _type = type;
    ShowRewardedVideo();
  }
  /// Maybe shows an interstitial.
  void MainAds_ShowInterstitial() {}
};
