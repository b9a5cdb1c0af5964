#pragma once
// An interstitial slot: a full-screen advert the player closes.

#include "engine/ads/ad_unit.h"

namespace engine {

class InterstitialAd : public AdUnit {
 public:
  /// Shows the loaded advert; raises Shown and later Closed, or FailedToShow when none is loaded.
  /// Showing uses up the loaded advert: load again for the next one.
  virtual void Show() = 0;
};

}  // namespace engine
