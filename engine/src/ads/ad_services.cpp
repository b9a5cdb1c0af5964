/*
 * Keeps the ad networks that game code looks up by name, and delivers their answers once a frame.
 * Creating an AdServices makes it current and remembers the one before, which its destructor
 * restores. The presenter is a separate global pointer, not owned here.
 */
#include "engine/ads/ad_services.h"

#include <algorithm>

#include "engine/ads/ad_presenter.h"
#include "engine/time/time.h"

namespace engine {

namespace {
AdServices* gCurrent = nullptr;
AdPresenter* gPresenter = nullptr;
}  // namespace

AdServices::AdServices() : previous_(gCurrent) { gCurrent = this; }

AdServices::~AdServices() {
  // Networks go first, while the dispatcher their pending answers post to still exists.
  networks_.clear();
  if (gCurrent == this) gCurrent = previous_;
}

AdServices* AdServices::Current() { return gCurrent; }

AdNetwork& AdServices::Install(std::unique_ptr<AdNetwork> network) {
  auto same = std::find_if(networks_.begin(), networks_.end(),
                           [&](const auto& n) { return n->Name() == network->Name(); });
  // A same-named network is replaced in its slot and destroyed, so references to the old one
  // dangle.
  if (same != networks_.end()) {
    *same = std::move(network);
    return **same;
  }
  networks_.push_back(std::move(network));
  return *networks_.back();
}

AdNetwork* AdServices::Network(std::string_view name) const {
  for (const auto& n : networks_)
    if (n->Name() == name) return n.get();
  return nullptr;
}

// Tickets due later than this time stay queued; the simulated network's default clock reads the
// same time, so due times compare directly.
void AdServices::BeginFrame() { dispatcher_.Drain(Time::RealtimeSinceStartup()); }

AdPresenter* AdPresenter::Current() { return gPresenter; }
void AdPresenter::SetCurrent(AdPresenter* presenter) { gPresenter = presenter; }

const char* ToString(AdKind kind) {
  switch (kind) {
    case AdKind::Banner: return "banner";
    case AdKind::Interstitial: return "interstitial";
    case AdKind::Rewarded: return "rewarded";
  }
  return "unknown";
}

const char* ToString(AdEventType type) {
  switch (type) {
    case AdEventType::Loaded: return "loaded";
    case AdEventType::FailedToLoad: return "failed to load";
    case AdEventType::Shown: return "shown";
    case AdEventType::FailedToShow: return "failed to show";
    case AdEventType::Clicked: return "clicked";
    case AdEventType::Rewarded: return "rewarded";
    case AdEventType::Closed: return "closed";
  }
  return "unknown";
}

}  // namespace engine
