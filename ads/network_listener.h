#pragma once
// The game's side of an ad network's callbacks: they arrive on the network's thread and are
// handed to the main thread before they touch anything (engine/ads/main_thread_dispatcher.h).

#include <functional>
#include <memory>
#include <string_view>

#include "engine/ads/ad_network.h"

namespace ads {

/// Held by an adapter; its callbacks run only while the token lives, so an event that reaches
/// the main thread after the adapter is gone is dropped.
using AliveToken = std::shared_ptr<int>;
inline AliveToken MakeAliveToken() { return std::make_shared<int>(0); }

/// A listener that writes each event's trace line and runs `handle` on the main thread, at the
/// frame's dispatch point, while `alive` lives.
engine::AdUnit::Listener OnMainThread(const AliveToken& alive, std::function<void(const engine::AdEvent&)> handle);

/// The network of that name installed by the running app, or null (no adverts from it).
engine::AdNetwork* FindNetwork(std::string_view name);

}  // namespace ads
