#pragma once
// The AdMob adapter's operations, as the rotation uses them.

class IAdsAdmob {
 public:
  virtual ~IAdsAdmob() = default;
  /// Starts the SDK with the stored app id and hooks the rewarded-video events.
  virtual void InitTypeAds() = 0;
  /// A banner at the bottom when `possition` is non-zero, else at the top.
  virtual void OnLoadedBannerGoogleAdmob(int possition) = 0;
  virtual void OnRequestAdInterstitialGoogleAdmob() = 0;
  virtual void OnShowAdInterstitialGoogleAdmob() = 0;
  virtual void OnRequestAdRewardedGoogleAdmob() = 0;
  virtual void OnShowAdRewardedGoogleAdmob() = 0;
};
