/*
 * Holds one advert from Present to Close. The stored done_ callback is what marks an advert as
 * showing, and Update counts time only while it is set. Close returns the outcome through that
 * callback.
 */
#include "ads/ad_overlay.h"

#include <cmath>
#include <utility>

#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "util/single_instance.h"

void AdOverlay::Awake() {
  if (!ToolScripts::ClaimSingleInstance(Instance, *this)) return;
  GetScene().DontDestroyOnLoad(Owner());
  SetCurrent(this);
}

void AdOverlay::OnDestroy() {
  if (Current() == this) SetCurrent(nullptr);
  ToolScripts::ReleaseSingleInstance(Instance, *this);
}

int AdOverlay::SecondsLeft() const {
  if (!Showing()) return 0;
  // Rounds up, so 4.2 s left reads 5, and 0 appears only when the time is up.
  return static_cast<int>(std::ceil(std::max(0.0f, advert_.seconds - elapsed_)));
}

bool AdOverlay::Present(const engine::AdPresentation& advert, Done done) {
  if (Showing() || !done) return false;
  advert_ = advert;
  done_ = std::move(done);
  elapsed_ = 0.0f;
  clicked_ = false;
  return true;
}

bool AdOverlay::Close() {
  if (!CanClose()) return false;
  // Must be read before done_ is emptied, since WatchedToEnd is false afterwards. Emptying it
  // before the call lets the callback present another advert.
  engine::AdPresentationResult result{WatchedToEnd(), clicked_};
  Done done = std::exchange(done_, nullptr);
  done(result);
  return true;
}

void AdOverlay::ShowBanner(const std::string& network, engine::BannerPosition position, int height) {
  bannerVisible_ = true;
  bannerNetwork_ = network;
  bannerPosition_ = position;
  bannerHeight_ = height;
}

void AdOverlay::HideBanner() { bannerVisible_ = false; }

void AdOverlay::Update() {
  if (Showing()) elapsed_ += engine::Time::UnscaledDeltaTime();
}
