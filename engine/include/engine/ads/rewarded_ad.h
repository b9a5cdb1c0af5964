#pragma once
// A rewarded-video slot: a full-screen video that earns a reward when watched to the end.

#include "engine/ads/ad_unit.h"

namespace engine {

class RewardedAd : public AdUnit {
 public:
  /// Shows the loaded video; raises Shown, then Rewarded (only when watched to the end, once)
  /// and Closed, or FailedToShow when none is loaded. Showing uses up the loaded video.
  virtual void Show() = 0;
};

}  // namespace engine
