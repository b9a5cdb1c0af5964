#pragma once
// The player's fastest finished run of each level, kept as the recording it was part of
// (ghosts/level_<id>.replay in the game's data folder), so that it can be watched again and a
// ghost can follow it. Only finished runs count; a slower run never replaces a faster one.

#include <optional>
#include <string>

#include "replay/replay_file.h"

namespace replay {

class BestRuns {
 public:
  explicit BestRuns(std::string directory) : directory_(std::move(directory)) {}
  /// ghosts/ in the game's data folder.
  static BestRuns InDataFolder();

  std::string PathFor(int levelId) const;
  /// The stored best run of `levelId`, or nullopt (none yet; a broken file is skipped with a
  /// warning naming it and the field).
  std::optional<PlayerRun> Load(int levelId) const;
  /// Keeps the recording when its last race is a finished run faster than the stored best of its
  /// level. Returns whether it was kept.
  bool Offer(const ReplayFile& recording) const;

 private:
  std::string directory_;
};

}  // namespace replay
