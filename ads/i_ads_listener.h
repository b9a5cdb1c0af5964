#pragma once
// What the AdMob adapter reports back to the rotation. Called on the main thread.

class IAdsListener {
 public:
  virtual ~IAdsListener() = default;
  /// The rewarded video was watched to the end: the reward is owed.
  virtual void OnWatchEndRewardedAds() = 0;
  virtual void OnRewardedAdsLoaded() = 0;
  /// The rewarded video closed without its reward.
  virtual void HandleRewardBasedVideoClosed() = 0;
  virtual void OnGoogleAdmodBannerLoad() = 0;
  virtual void OnGoogleAdmodBannerLoadFail() = 0;
};
