#pragma once
// The content a race is built from, as one hash per file: a recording made on other stages,
// levels, racers or screens would replay into a different race, so a replay compares these first
// and names the files that differ. Sounds and the documentation pictures change nothing in a race
// and are left out.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace replay {

class ContentFingerprint {
 public:
  using Files = std::vector<std::pair<std::string, uint64_t>>;

  /// Every race-relevant file under `root` (relative paths, sorted) with the FNV-1a hash of its bytes.
  static Files Compute(const std::string& root);
  /// Empty when they agree; otherwise "changed: a, b; added: c; removed: d" (at most a few names each).
  static std::string Differences(const Files& recorded, const Files& now);
  static uint64_t Hash(const void* data, size_t size, uint64_t seed = 14695981039346656037ull);
};

}  // namespace replay
