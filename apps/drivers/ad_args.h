#pragma once
// The executable's advert options and the desktop's ad set-up: the simulated networks (seeded
// from the run's seed) and, on request, a local publisher settings service on 127.0.0.1 that
// serves content/ads/local_publisher_settings.json and answers the connectivity probe, so that a
// run without the publisher's real service still downloads its settings and shows test adverts.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
class Scene;
}

struct AdArgs {
  /// --ad-fill P: every simulated network's fill rate (0..1).
  std::optional<float> fillRate;
  /// --local-publisher: serve the publisher settings from this process.
  bool localPublisher = false;
  /// --ad-preview interstitial|rewarded: show one test advert as soon as one is loaded (to look
  /// at the overlay); implies --local-publisher.
  std::string preview;
};

/// Takes the advert options out of `args`; errors go to `errors`.
AdArgs ExtractAdArgs(std::vector<std::string>& args, std::vector<std::string>& errors);
std::string AdUsage();

/// Adds the ad services with the three simulated networks to `engine`.
void AddSimulatedAdNetworks(engine::Engine& engine, uint32_t seed, const AdArgs& args);

/// Adds the component that shows the --ad-preview advert, when one was asked for.
void AddAdPreview(engine::Scene& scene, const AdArgs& args);

/// The local publisher settings service; stops when destroyed.
class LocalPublisher {
 public:
  /// Serves on a free port of 127.0.0.1; null (with a warning) when it cannot.
  static std::unique_ptr<LocalPublisher> Start();
  virtual ~LocalPublisher() = default;
  /// "http://127.0.0.1:<port>".
  virtual std::string Address() const = 0;
};
