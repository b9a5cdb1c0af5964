/*
 * Formats advert activity as JSON lines for one process-wide sink. The public methods return early
 * when no sink is set, which spares the formatting, and otherwise build the fields that Emit wraps
 * with the event name, frame and game time.
 */
#include "ads/ad_trace.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/time/time.h"

namespace {

// A function-local static is created on first use, so it is ready even for a call made during
// static initialisation.
AdTrace::Sink& CurrentSink() {
  static AdTrace::Sink sink;
  return sink;
}

// The fields must be a non-empty list without braces or a leading comma, because the format
// supplies both. Doubled braces print as single ones.
void Emit(std::string_view event, const std::string& fields) {
  const AdTrace::Sink& sink = CurrentSink();
  if (!sink) return;
  sink(fmt::format("{{\"event\":\"{}\",\"frame\":{},\"time\":{:.3f},{}}}", event, engine::Time::FrameCount(),
                   engine::Time::GameTimeAsDouble(), fields));
}

// The result already carries its quotes and escapes, so callers insert it bare. Text that is not
// valid UTF-8 makes dump throw.
std::string Text(std::string_view s) { return nlohmann::json(std::string(s)).dump(); }

}  // namespace

void AdTrace::SetSink(Sink sink) { CurrentSink() = std::move(sink); }
bool AdTrace::Enabled() { return static_cast<bool>(CurrentSink()); }

void AdTrace::Requested(engine::AdKind kind, int code, std::string_view network) {
  if (!Enabled()) return;
  Emit("ad_requested", fmt::format("\"kind\":\"{}\",\"code\":{},\"network\":{}", engine::ToString(kind), code,
                                   network.empty() ? "null" : Text(network)));
}

void AdTrace::Skipped(std::string_view reason) {
  if (!Enabled()) return;
  Emit("ad_skipped", fmt::format("\"kind\":\"interstitial\",\"reason\":{}", Text(reason)));
}

void AdTrace::Event(const engine::AdEvent& event) {
  if (!Enabled()) return;
  std::string common = fmt::format("\"kind\":\"{}\",\"network\":{}", engine::ToString(event.kind), Text(event.network));
  switch (event.type) {
    case engine::AdEventType::Shown: Emit("ad_shown", common); break;
    case engine::AdEventType::Closed: Emit("ad_closed", common); break;
    case engine::AdEventType::Rewarded: Emit("ad_rewarded", common); break;
    // Both failures share one event name; the stage field, "load" or "show", tells them apart.
    case engine::AdEventType::FailedToLoad:
    case engine::AdEventType::FailedToShow:
      Emit("ad_failed", fmt::format("{},\"stage\":\"{}\",\"code\":{},\"message\":{}", common,
                                    event.type == engine::AdEventType::FailedToLoad ? "load" : "show", event.errorCode,
                                    Text(event.message)));
      break;
    default: break;
  }
}
