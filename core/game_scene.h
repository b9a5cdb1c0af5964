#pragma once
// Builds the game's first scene: the long-lived managers, the remote-configuration source, the
// level-generation asset and the loading overlay whose wait ends in the game's initialization.
// The `race` executable calls it with its parsed options; tests call it with their own.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Scene;
}

struct GameStartOptions {
  /// The level-generation asset; empty = the one in the game's content folder.
  std::string levelDataPath;
  /// A JSON file of remote-configuration values; empty = "remote_config.json" beside the store
  /// file, when there is one.
  std::string remoteConfigPath;
  /// The online settings (game backend address and key, docs/online.md); empty = "online.json"
  /// beside the store file, when there is one. Without settings the game plays offline.
  std::string onlineSettingsPath;
  /// Single remote-configuration values, "KEY=VALUE", applied after the file.
  std::vector<std::string> tunes;
  /// The publisher settings service (with its connectivity probe at "/generate_204"); empty = the
  /// addresses of content/ads/publisher.json.
  std::string publisherAddress;
  /// Receives one JSON line per notable event (see docs/trace.md); empty = no trace.
  std::function<void(std::string_view)> trace;
};

/// content/levels/level_data.json of the source tree the game was built from.
std::string DefaultLevelDataPath();

/// Adds the game's start-up objects to `scene`.
void BuildGameScene(engine::Scene& scene, const GameStartOptions& options);
