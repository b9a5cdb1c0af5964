#pragma once
// Advert reports for an analytics service. None is connected: the four reports do nothing and
// stay as the points where one would plug in.

class Tracker {
 public:
  static void TrackInterstitialsShown() {}
  static void TrackInterstitialsClicked() {}
  static void TrackRewardedVideoShown() {}
  static void TrackRewardedVideoClicked() {}
};
