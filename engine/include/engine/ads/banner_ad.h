#pragma once
// A banner slot: a strip at the top or bottom of the screen that stays until hidden or disposed.

#include "engine/ads/ad_unit.h"

namespace engine {

enum class BannerPosition { Top, Bottom };

class BannerAd : public AdUnit {
 public:
  /// Shows the loaded banner at `position`; raises Shown, or FailedToShow when none is loaded.
  virtual void Show(BannerPosition position) = 0;
  virtual void Hide() = 0;
  /// The banner is on screen.
  virtual bool Visible() const = 0;
  /// Height in density-independent points (50 for a standard banner).
  virtual int Height() const = 0;
};

}  // namespace engine
