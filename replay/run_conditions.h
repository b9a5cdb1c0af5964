#pragma once
// What a run starts from besides its seed and its input: the tuning values in force and the
// player's stored progress. A recording keeps both; its replay starts from the same progress (in
// a store of its own, so that replaying never changes the player's) and checks that the same
// tuning holds.

#include <string>
#include <utility>
#include <vector>

#include "replay/replay_file.h"

namespace replay {

class RunConditions {
 public:
  using Tuning = std::vector<std::pair<std::string, std::string>>;
  using Store = std::vector<std::pair<std::string, StoredValue>>;

  /// Every tuning value by its name, as text that a remote source reads back to the same value.
  static Tuning TuningInForce();
  /// Empty when they agree; otherwise one "Name recorded X, now Y" per value, joined by "; ".
  static std::string TuningDifferences(const Tuning& recorded, const Tuning& now);
  /// "Name=value" texts that deliver `tuning` through the remote-configuration source.
  static std::vector<std::string> AsTunes(const Tuning& tuning);

  /// The present keys of the game's progress, purchases and advert settings.
  static Store StoreSnapshot();
  /// Writes every snapshot value into the installed store.
  static void RestoreStore(const Store& store);
};

}  // namespace replay
