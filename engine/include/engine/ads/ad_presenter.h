#pragma once
// Puts a network's advert in front of the player. Real SDKs draw their own adverts; the
// simulated network asks the game's presenter (a full-screen test advert drawn by the game's UI)
// instead. Main thread only.

#include <functional>
#include <string>

#include "engine/ads/ad_event.h"
#include "engine/ads/banner_ad.h"

namespace engine {

struct AdPresentation {
  std::string network;
  AdKind kind = AdKind::Interstitial;
  std::string unitId;
  /// Interstitial: seconds before it may be closed. Rewarded: the video's length; closing sooner
  /// forfeits the reward.
  float seconds = 5.0f;
};

struct AdPresentationResult {
  /// The player stayed to the end (a rewarded video earns its reward).
  bool watchedToEnd = false;
  bool clicked = false;
};

class AdPresenter {
 public:
  using Done = std::function<void(const AdPresentationResult&)>;

  virtual ~AdPresenter() = default;

  /// Shows a full-screen advert; `done` runs once, on the main thread, when the player closed it.
  /// Returns false (and never calls `done`) when nothing can be shown now.
  virtual bool Present(const AdPresentation& advert, Done done) = 0;
  /// A banner strip of `height` points at `position`, until HideBanner.
  virtual void ShowBanner(const std::string& network, BannerPosition position, int height) = 0;
  virtual void HideBanner() = 0;

  /// The presenter in use, or null (then full-screen adverts fail to show).
  static AdPresenter* Current();
  static void SetCurrent(AdPresenter* presenter);
};

}  // namespace engine
