#pragma once
// The desktop's stand-ins for the three ad networks, read from content/ads/simulated_networks.json:
// per network its fill rate, load latency, failure codes and the lengths of its test adverts.
// A missing or broken file (or entry) warns naming the file and field, and the built-in settings
// below take its place, so the desktop always has its three networks.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ads/simulated_ad_network.h"

namespace engine {
class AdServices;
}

/// The three networks' built-in settings (AppLovin, FAN, AdMob).
std::vector<engine::SimulatedAdNetworkSettings> DefaultSimulatedNetworks();
/// Reads `path`; networks it does not describe soundly keep their built-in settings.
std::vector<engine::SimulatedAdNetworkSettings> LoadSimulatedNetworks(const std::string& path);
std::string DefaultSimulatedNetworksPath();

/// Installs one simulated network per entry into `services`, each seeded from `seed` and its
/// place in the list; `fillRate`, when given, replaces every network's fill rate.
void InstallSimulatedNetworks(engine::AdServices& services, std::vector<engine::SimulatedAdNetworkSettings> networks,
                              uint32_t seed, std::optional<float> fillRate = std::nullopt);
