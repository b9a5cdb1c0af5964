/*
 * Keeps the advert state that SDK events change: availability flags, the open mark, a cooldown
 * clock and two one-shot callbacks. A loaded event raises the flag of its advert kind; failure to
 * load, expiry or the end of the advert lowers it. showRewarded stores the reward action and the
 * reward event runs it, while the interstitial's callback runs on dismissal. Both of those events
 * restart the clock that InterstitialCooldownPassed reads. Banner events switch the backing panel,
 * and only for the first configured banner unit.
 */
#include "ads/ad_manager.h"

#include <cmath>

#include "ads/tracker.h"
#include "engine/core/log.h"
#include "engine/routine/routine.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "engine/window/screen.h"
#include "util/single_instance.h"

namespace {
constexpr float kUiReferenceHeight = 1920.0f;
constexpr float kBaseDpi = 160.0f;
}  // namespace

void AdManager::Awake() {
  // A component that fails the claim stops here, so it neither marks its object to outlive the
  // scene nor starts a clock.
  if (!ToolScripts::ClaimSingleInstance(instance, *this)) return;
  GetScene().DontDestroyOnLoad(Owner());
  Init();
}

void AdManager::OnDestroy() { ToolScripts::ReleaseSingleInstance(instance, *this); }

// Counts start-up as the end of an advert, so the first interstitial waits too: with a cooldown of
// 30, a start at 5 s passes from 35 s.
void AdManager::Init() { _lastInterstitialTime = engine::Time::RealtimeSinceStartup(); }

bool AdManager::InterstitialCooldownPassed() const {
  return engine::Time::RealtimeSinceStartup() - _lastInterstitialTime >= interstitialCooldown;
}

void AdManager::FullScreenAdvertEnded() { _lastInterstitialTime = engine::Time::RealtimeSinceStartup(); }

// Shows nothing itself: it stores the action for RunWatchedOnce and sets the open mark. With no
// video available the action is dropped without being called.
void AdManager::showRewarded(std::function<void()> rewardAction) {
  if (!_rewardedAvailable) {
    rewardedOpened = false;
    engine::Log::Info("************ REWARDED NOT LOADED*************");
    return;
  }
  OnRewardedVideoWatched = std::move(rewardAction);
  engine::Log::Info("************ SHOWING REWARDED*************");
  rewardedOpened = true;
}

// The cast drops the fraction: a height of 50 gives 100 pixels at 320 dpi, and 78 (from 78.125) at
// 250 dpi.
int AdManager::CalculateBannerHeight(float bannerHeight) {
  return static_cast<int>(engine::Screen::Dpi() / kBaseDpi * bannerHeight);
}

// Truncates the banner to whole pixels, adds the bottom inset, then scales to the reference
// height. For 50 points at 320 dpi with an inset of 60 on a 2400 pixel screen: (60 + 100) * 1920 /
// 2400 = 128.
float AdManager::BannerPanelHeight(float height) {
  float safeBottom = engine::Screen::SafeArea().y;
  float pixels = safeBottom + static_cast<float>(static_cast<int>(height * engine::Screen::Dpi() / kBaseDpi));
  return pixels * kUiReferenceHeight / static_cast<float>(engine::Screen::Height());
}

void AdManager::OnSdkInitializedEvent(std::string_view id) {
  engine::Log::Info("OnSdkInitializedEvent: {}", id);
  StartRoutine([]() -> engine::Routine { co_await engine::Seconds(0.1f); }());
}

void AdManager::OnConsentDialogLoadedEvent() { engine::Log::Info("OnConsentDialogLoadedEvent: dialog loaded"); }
void AdManager::OnConsentDialogFailedEvent(std::string_view error) {
  engine::Log::Info("OnConsentDialogFailedEvent: {}", error);
}
void AdManager::OnConsentDialogShownEvent() { engine::Log::Info("OnConsentDialogShownEvent: dialog shown"); }

void AdManager::OnAdLoadedEvent(std::string_view id, float height) {
  engine::Log::Info("OnAdLoadedEvent: {} height: {}", id, height);
  // The empty check must come first, because front() on an empty vector is undefined.
  if (_bannerAdUnits.empty() || id != _bannerAdUnits.front()) return;
  engine::Log::Info(" OPENING BG ");
  // The panel's size and position (width stretched, height BannerPanelHeight, centred at half
  // that height) are the UI's to apply; the panel here only shows.
  if (engine::GameObject* panel = bannerBackgroundGo.Get()) panel->SetActive(true);
}

// Shared by the failed and collapsed events; the id test keeps another unit's event from hiding
// the panel.
void AdManager::HideBannerBackground(std::string_view id) {
  if (_bannerAdUnits.empty() || id != _bannerAdUnits.front()) return;
  engine::Log::Info(" CLOSING BANNER BG ");
  if (engine::GameObject* panel = bannerBackgroundGo.Get()) panel->SetActive(false);
}

void AdManager::OnAdFailedEvent(std::string_view id, std::string_view /*error*/) {
  engine::Log::Info("OnAdFailedEvent: {}", id);
  HideBannerBackground(id);
}
void AdManager::OnAdClickedEvent(std::string_view id) { engine::Log::Info("OnAdClickedEvent: {}", id); }
void AdManager::OnAdExpandedEvent(std::string_view id) { engine::Log::Info("OnAdExpandedEvent: {}", id); }
void AdManager::OnAdCollapsedEvent(std::string_view id) {
  engine::Log::Info("OnAdCollapsedEvent: {}", id);
  HideBannerBackground(id);
}

void AdManager::OnInterstitialLoadedEvent(std::string_view id) {
  _interstitialAvailable = true;
  engine::Log::Info("OnInterstitialLoadedEvent: {}", id);
}
void AdManager::OnInterstitialFailedEvent(std::string_view, std::string_view) { _interstitialAvailable = false; }
void AdManager::OnInterstitialShownEvent(std::string_view) {
  engine::Log::Info("************INTERSTITIAL SUCCESS************");
  Tracker::TrackInterstitialsShown();
}
void AdManager::OnInterstitialClickedEvent(std::string_view) {
  engine::Log::Info("************ INTERSTITIAL CLICKED**********");
  Tracker::TrackInterstitialsClicked();
}
void AdManager::OnInterstitialDismissedEvent(std::string_view) {
  engine::Log::Info("************INTERSTITIAL CLOSED************");
  // The clock and the flag are updated before the callback, so a callback that asks about either
  // already sees this advert as over.
  FullScreenAdvertEnded();
  _interstitialAvailable = false;
  // The member is emptied before the call, so the callback may store a successor, and a second
  // dismissal does not run it again.
  if (interstitialCloseCallback) std::exchange(interstitialCloseCallback, nullptr)();
}
// Nothing was on screen, so the cooldown clock keeps its value.
void AdManager::OnInterstitialExpiredEvent(std::string_view id) {
  engine::Log::Info("OnInterstitialExpiredEvent: {}", id);
  _interstitialAvailable = false;
}

void AdManager::OnRewardedVideoLoadedEvent(std::string_view) {
  // Set before OnRewardedReady is raised, so a listener that calls isRewardedReady gets true.
  _rewardedAvailable = true;
  engine::Log::Info("*************REWARDED VIDEO READY********** :");
  if (OnRewardedReady.Count() > 0) OnRewardedReady.Invoke();
}
void AdManager::OnRewardedVideoFailedEvent(std::string_view, std::string_view error) {
  engine::Log::Info("************ FAILED TO LOAD REWARDED ; REASON {} ***********", error);
  _rewardedAvailable = false;
}
void AdManager::OnRewardedVideoExpiredEvent(std::string_view id) {
  _rewardedAvailable = false;
  engine::Log::Info("OnRewardedVideoExpiredEvent: {}", id);
}
void AdManager::OnRewardedVideoShownEvent(std::string_view) {
  // Showing uses up the loaded video; the flag stays down until the next loaded event.
  _rewardedAvailable = false;
  engine::Log::Info("*************REWARDED VIDEO ENDED**********");
  Tracker::TrackRewardedVideoShown();
  // Inside the engine's editor the SDK never grants, so the shown event stands in for the reward
  // there; this game has no editor, so the reward waits for its own event.
}
void AdManager::OnRewardedVideoClickedEvent(std::string_view) {
  engine::Log::Info("*************REWARDED VIDEO CLICKED**********");
  Tracker::TrackRewardedVideoClicked();
}
void AdManager::OnRewardedVideoFailedToPlayEvent(std::string_view) { rewardedOpened = false; }

// Swaps in a do-nothing action before calling the stored one, so a repeated reward event pays once
// and the action may itself call showRewarded. The test covers an empty function passed to
// showRewarded, which would throw when called.
void AdManager::RunWatchedOnce() {
  std::function<void()> watched = std::exchange(OnRewardedVideoWatched, [] {});
  if (watched) watched();
}

void AdManager::OnRewardedVideoReceivedRewardEvent(std::string_view, std::string_view, int) {
  // For a rewarded video the cooldown restarts at the reward, not at the close, so closing one
  // early leaves the clock alone.
  FullScreenAdvertEnded();
  // Set before the action runs, so the action can read it; the closed event clears it again.
  isRewardedGet = true;
  RunWatchedOnce();
  _rewardedAvailable = false;
  engine::Log::Info("*************REWARDED VIDEO REWARDED**********");
}
void AdManager::OnRewardedVideoClosedEvent(std::string_view) {
  rewardedOpened = false;
  _rewardedAvailable = false;
  isRewardedGet = false;
  engine::Log::Info("*************REWARDED VIDEO CLOSED**********");
}
void AdManager::OnRewardedVideoLeavingApplicationEvent(std::string_view id) {
  engine::Log::Info("OnRewardedVideoLeavingApplicationEvent: {}", id);
}
