#pragma once
// What an ad network tells the game about one advert. Networks raise these on threads of their
// own (a real SDK's callback thread, the simulated network's worker); game code hands them to the
// main thread through the MainThreadDispatcher before it touches game state.

#include <string>

namespace engine {

enum class AdKind { Banner, Interstitial, Rewarded };

enum class AdEventType {
  Loaded,        // an advert is ready to show
  FailedToLoad,  // errorCode / message say why (no fill, network error, ...)
  Shown,         // a full-screen advert is in front (banners: it is on screen)
  FailedToShow,  // Show was called and nothing could be shown
  Clicked,
  Rewarded,      // a rewarded video was watched to the end: grant the reward
  Closed,        // a full-screen advert left the screen
};

struct AdEvent {
  AdEventType type = AdEventType::Loaded;
  AdKind kind = AdKind::Interstitial;
  /// The network's name as it was installed ("AdMob", "AppLovin", "FAN").
  std::string network;
  /// The ad unit or placement the advert was created for.
  std::string unitId;
  /// FailedToLoad / FailedToShow: the network's error code and its text.
  int errorCode = 0;
  std::string message;
  /// Rewarded: what the network says was earned.
  std::string rewardLabel;
  int rewardAmount = 0;
};

/// Stable lower-case names ("rewarded", "failed to load", ...), for log and trace lines.
const char* ToString(AdKind kind);
const char* ToString(AdEventType type);

}  // namespace engine
