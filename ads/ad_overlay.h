#pragma once
// The full-screen test advert of the simulated networks: a clearly marked "TEST ADVERT" with the
// network's name and a countdown, in front of the game until the player closes it. An
// interstitial can be closed once its countdown has run out; a rewarded video can be closed at any
// time, and earns its reward only when closed after its countdown. Also holds the test banner
// strip. Time runs on the unscaled clock, so a headless run replays it. The state lives here;
// AdOverlayView draws it.

#include <string>

#include "engine/ads/ad_presenter.h"
#include "engine/scene/component.h"

class AdOverlay : public engine::Component, public engine::AdPresenter {
 public:
  static inline engine::Ref<AdOverlay> Instance;

  bool Showing() const { return static_cast<bool>(done_); }
  const engine::AdPresentation& Advert() const { return advert_; }
  /// Whole seconds left on the countdown (0 when it ran out).
  int SecondsLeft() const;
  bool WatchedToEnd() const { return Showing() && elapsed_ >= advert_.seconds; }
  /// The close button works: always for a rewarded video, after the countdown for the rest.
  bool CanClose() const { return Showing() && (advert_.kind == engine::AdKind::Rewarded || WatchedToEnd()); }
  /// The player pressed close; returns whether the advert closed.
  bool Close();
  /// The player tapped the advert itself.
  void Click() { clicked_ = Showing(); }

  bool BannerVisible() const { return bannerVisible_; }
  const std::string& BannerNetwork() const { return bannerNetwork_; }
  engine::BannerPosition BannerAt() const { return bannerPosition_; }
  int BannerHeight() const { return bannerHeight_; }

  // AdPresenter
  bool Present(const engine::AdPresentation& advert, Done done) override;
  void ShowBanner(const std::string& network, engine::BannerPosition position, int height) override;
  void HideBanner() override;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  engine::AdPresentation advert_;
  Done done_;
  float elapsed_ = 0.0f;
  bool clicked_ = false;
  bool bannerVisible_ = false;
  std::string bannerNetwork_;
  engine::BannerPosition bannerPosition_ = engine::BannerPosition::Bottom;
  int bannerHeight_ = 0;
};
