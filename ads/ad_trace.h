#pragma once
// Trace lines for adverts (docs/trace.md): one JSON line when the game asks a network to show an
// advert, and when a network reports one shown, closed, rewarded or failed. Silent until a sink is
// set (the game scene sets the run's trace sink).

#include <functional>
#include <string_view>

#include "engine/ads/ad_event.h"

class AdTrace {
 public:
  using Sink = std::function<void(std::string_view)>;

  static void SetSink(Sink sink);
  static bool Enabled();

  /// The rotation asked `network` to show an advert of `kind` (`network` empty: none had one
  /// loaded); `code` is the rotation's order code.
  static void Requested(engine::AdKind kind, int code, std::string_view network);
  /// An interstitial the game decided on was not asked for, and why ("offline", "RemoveAds",
  /// "cooldown", "chance").
  static void Skipped(std::string_view reason);
  /// A network's event, on the main thread. Only shown, closed, rewarded and failures are written.
  static void Event(const engine::AdEvent& event);
};
