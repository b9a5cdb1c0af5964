#include "ads/simulated_networks_file.h"

#include <algorithm>

#include "engine/ads/ad_services.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/json/json_file.h"
#include "engine/json/record_reader.h"

namespace {

engine::SimulatedAdNetworkSettings Network(const char* name, float fill, std::vector<engine::SimulatedAdFailure> failures) {
  engine::SimulatedAdNetworkSettings s;
  s.name = name;
  s.fillRate = fill;
  s.failures = std::move(failures);
  return s;
}

/// Reads one entry over `out` (its built-in settings); false when the entry has errors.
bool ReadNetwork(engine::json::RecordReader& r, engine::SimulatedAdNetworkSettings& out) {
  // The error count is compared with its value on entry, so only errors added while reading this
  // entry reject it.
  size_t errorsBefore = r.Errors().size();
  // Work goes on in a copy; one bad field therefore leaves all of the network's earlier settings
  // in place.
  engine::SimulatedAdNetworkSettings read = out;
  r.Optional("fillRate", read.fillRate);
  r.Optional("minLatency", read.minLatency);
  r.Optional("maxLatency", read.maxLatency);
  r.Optional("interstitialSeconds", read.interstitialSeconds);
  r.Optional("rewardedSeconds", read.rewardedSeconds);
  if (r.Has("failures")) {
    // A list in the file replaces the built-in failures instead of adding to them; without the
    // field they stay.
    read.failures.clear();
    r.Array("failures", [&](engine::json::RecordReader& f, size_t) {
      engine::SimulatedAdFailure failure;
      f.Required("code", failure.code);
      f.Required("message", failure.message);
      read.failures.push_back(failure);
    });
  }
  if (read.fillRate < 0 || read.fillRate > 1) r.Fail("fillRate", "must lie in [0, 1]");
  if (read.minLatency < 0) r.Fail("minLatency", "must not be negative");
  // The pair is tested as merged: an entry that sets only minLatency fails if it exceeds the
  // maxLatency already in `out`.
  if (read.maxLatency < read.minLatency) r.Fail("maxLatency", "must not be below minLatency");
  if (read.interstitialSeconds < 0) r.Fail("interstitialSeconds", "must not be negative");
  if (read.rewardedSeconds < 0) r.Fail("rewardedSeconds", "must not be negative");
  if (r.Errors().size() != errorsBefore) return false;
  out = std::move(read);
  return true;
}

}  // namespace

std::vector<engine::SimulatedAdNetworkSettings> DefaultSimulatedNetworks() {
  return {Network("AppLovin", 0.9f, {{204, "No fill"}, {-1009, "No network connection"}}),
          Network("FAN", 0.8f, {{1001, "No fill"}, {1000, "Network error"}}),
          Network("AdMob", 0.9f, {{3, "No fill"}, {2, "Network error"}, {0, "Internal error"}})};
}

std::string DefaultSimulatedNetworksPath() { return engine::Assets::Path("ads/simulated_networks.json"); }

std::vector<engine::SimulatedAdNetworkSettings> LoadSimulatedNetworks(const std::string& path) {
  std::vector<engine::SimulatedAdNetworkSettings> networks = DefaultSimulatedNetworks();
  engine::Result<engine::json::Value> file = engine::json::ReadFile(path);
  if (!file) {
    engine::Log::Warning("Simulated ad networks {}; the built-in settings are used", file.Error());
    return networks;
  }
  engine::json::RecordReader top(*file, path);
  top.Array("networks", [&](engine::json::RecordReader& entry, size_t) {
    std::string name;
    if (!entry.Required("name", name)) return;
    auto it = std::find_if(networks.begin(), networks.end(), [&](const auto& n) { return n.name == name; });
    if (it == networks.end()) {
      entry.Fail("name", "names no network (AppLovin, FAN or AdMob)");
      return;
    }
    // A second entry with the same name reads over the result of the first.
    ReadNetwork(entry, *it);
  });
  if (!top.Ok()) engine::Log::Warning("Simulated ad networks: {}; those networks keep their built-in settings", top.ErrorText());
  return networks;
}

void InstallSimulatedNetworks(engine::AdServices& services, std::vector<engine::SimulatedAdNetworkSettings> networks,
                              uint32_t seed, std::optional<float> fillRate) {
  uint32_t place = 0;
  for (engine::SimulatedAdNetworkSettings& s : networks) {
    // Places start at 1, and the unsigned arithmetic may wrap without trouble: seed 7 gives 218,
    // 219 and 220.
    s.seed = seed * 31u + ++place;
    // An override wins over the file's rate and is clamped, so 1.5 becomes 1.
    if (fillRate) s.fillRate = std::clamp(*fillRate, 0.0f, 1.0f);
    services.Install(engine::CreateSimulatedAdNetwork(std::move(s), services.Dispatcher()));
  }
}
