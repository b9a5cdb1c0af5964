/*
 * Wraps one AppLovin interstitial and one rewarded video and turns their events into text for a
 * single receiver. InitializeSdk looks the network up, and SetSdkKey and both load methods do
 * nothing while that lookup has found none. Each advert object is created on its first load and
 * reused by later ones. The rewarded side also tracks whether the current video earned its reward,
 * so that a close can be reported as early.
 */
#include "ads/applovin_adapter.h"

namespace {
// AppLovin's adverts are addressed by zone, not by unit id; the default zone has this name.
constexpr const char* kDefaultZone = "default";
}  // namespace

void AppLovinAdapter::InitializeSdk() { network_ = ads::FindNetwork(kNetworkName); }

void AppLovinAdapter::SetSdkKey(std::string_view key) {
  if (network_) network_->Initialise(key);
}

void AppLovinAdapter::SetUnityAdListener(std::string_view objectName, EventReceiver receiver) {
  // The name is only stored for ListenerName(); delivery goes through the receiver alone, and Send
  // drops texts while none is set.
  listenerName_ = objectName;
  receiver_ = std::move(receiver);
}

void AppLovinAdapter::Send(std::string_view text) const {
  if (receiver_) receiver_(text);
}

void AppLovinAdapter::PreloadInterstitial() {
  if (!network_) return;
  if (!interstitial_) {
    interstitial_ = network_->CreateInterstitial(kDefaultZone);
    // The listener is attached before Load, so that no load event can arrive without one.
    interstitial_->SetListener(ads::OnMainThread(alive_, [this](const engine::AdEvent& e) { OnInterstitialEvent(e); }));
  }
  interstitial_->Load();
}

bool AppLovinAdapter::HasPreloadedInterstitial() const { return interstitial_ && interstitial_->IsLoaded(); }

void AppLovinAdapter::ShowInterstitial() {
  if (interstitial_) interstitial_->Show();
}

void AppLovinAdapter::LoadRewardedInterstitial() {
  if (!network_) return;
  if (!rewarded_) {
    rewarded_ = network_->CreateRewarded(kDefaultZone);
    rewarded_->SetListener(ads::OnMainThread(alive_, [this](const engine::AdEvent& e) { OnRewardedEvent(e); }));
  }
  rewarded_->Load();
}

bool AppLovinAdapter::IsIncentInterstitialReady() const { return rewarded_ && rewarded_->IsLoaded(); }

void AppLovinAdapter::ShowRewardedInterstitial() {
  if (!rewarded_) return;
  // Cleared before each show, so that an approval from an earlier video cannot hide an early close
  // of this one.
  rewardApproved_ = false;
  rewarded_->Show();
}

void AppLovinAdapter::OnInterstitialEvent(const engine::AdEvent& e) {
  switch (e.type) {
    case engine::AdEventType::Loaded: Send("LOADEDINTER"); break;
    case engine::AdEventType::FailedToLoad: Send("LOADINTERFAILED"); break;
    case engine::AdEventType::Shown: Send("DISPLAYEDINTER"); break;
    case engine::AdEventType::Clicked: Send("CLICKED"); break;
    // A failed show is reported as hidden too, so the listener preloads the next interstitial in
    // both cases.
    case engine::AdEventType::Closed:
    case engine::AdEventType::FailedToShow: Send("HIDDENINTER"); break;
    default: break;
  }
}

void AppLovinAdapter::OnRewardedEvent(const engine::AdEvent& e) {
  switch (e.type) {
    case engine::AdEventType::Loaded: Send("LOADEDREWARDED"); break;
    case engine::AdEventType::FailedToLoad: Send("LOADREWARDEDFAILED"); break;
    case engine::AdEventType::Shown: Send("DISPLAYEDREWARDED"); break;
    case engine::AdEventType::Clicked: Send("CLICKED"); break;
    case engine::AdEventType::Rewarded:
      rewardApproved_ = true;
      Send("REWARDAPPROVEDINFO|" + std::to_string(e.rewardAmount) + "|" + e.rewardLabel);
      break;
    case engine::AdEventType::Closed:
    case engine::AdEventType::FailedToShow:
      // The early-close text goes out before HIDDENREWARDED, because the listener settles the
      // outcome and reloads on the hidden text.
      if (!rewardApproved_) Send("USERCLOSEDEARLY");
      rewardApproved_ = false;
      Send("HIDDENREWARDED");
      break;
    default: break;
  }
}
