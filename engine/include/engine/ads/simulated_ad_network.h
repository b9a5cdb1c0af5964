#pragma once
// An ad network without a network, for desktop, headless runs and tests. It behaves as an SDK
// does where it matters to the game: a load fills or fails (seeded fill rate and failure codes),
// its answer takes a while (seeded latency), every event is raised on the network's own worker
// thread, and a shown advert stays in front until the player closes it (the game's AdPresenter
// draws it). Its answers are due on the game's real-time clock and reach the game through the
// dispatcher's tickets, so a seeded headless run replays exactly however the threads ran.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/ad_network.h"
#include "engine/ads/main_thread_dispatcher.h"

namespace engine {

struct SimulatedAdFailure {
  int code = 3;
  std::string message = "No fill";
};

struct SimulatedAdNetworkSettings {
  std::string name = "Simulated";
  /// Chance in [0, 1] that a load gets an advert; the rest fail with one of `failures`.
  float fillRate = 1.0f;
  /// Seconds from Load to its answer, drawn evenly from [minLatency, maxLatency].
  float minLatency = 0.5f;
  float maxLatency = 2.0f;
  /// A failed load reports one of these, drawn evenly (none: code 3 "No fill").
  std::vector<SimulatedAdFailure> failures;
  /// Seconds an interstitial stays before it may be closed, and a rewarded video's length.
  float interstitialSeconds = 5.0f;
  float rewardedSeconds = 15.0f;
  /// Seeds the network's own generator (fill, latency, failure): the game's generator is never
  /// drawn from, so adverts do not change the race.
  uint32_t seed = 1;
  /// Longest real pause of the worker before it answers, milliseconds: lets the threads
  /// interleave differently from run to run, which the tickets must not let show.
  int jitterMs = 2;
  /// The clock answers are due on; empty = engine::Time::RealtimeSinceStartup.
  std::function<double()> clock;
};

std::unique_ptr<AdNetwork> CreateSimulatedAdNetwork(SimulatedAdNetworkSettings settings,
                                                    MainThreadDispatcher& dispatcher);

}  // namespace engine
