#include "replay/best_runs.h"

#include <filesystem>

#include "engine/core/log.h"
#include "engine/share/share_sheet.h"

namespace replay {

namespace {

// The run of `levelId` a kept recording is kept for: the fastest finished one.
const PlayerRun* Fastest(const ReplayFile& file, int levelId) {
  const PlayerRun* best = nullptr;
  for (const PlayerRun& run : file.runs)
    if (run.levelId == levelId && run.finishFrames > 0 && !run.poses.empty() &&
        (!best || run.finishFrames < best->finishFrames))
      best = &run;
  return best;
}

}  // namespace

BestRuns BestRuns::InDataFolder() { return BestRuns(engine::DataFolder() + "/ghosts"); }

std::string BestRuns::PathFor(int levelId) const {
  return directory_ + "/level_" + std::to_string(levelId) + ".replay";
}

std::optional<PlayerRun> BestRuns::Load(int levelId) const {
  std::string path = PathFor(levelId);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  std::string error;
  std::optional<ReplayFile> file = ReplayFile::Read(path, &error);
  if (!file) {
    engine::Log::Warning("Best run {}: {}; no ghost on this level until a new best run replaces it", path, error);
    return std::nullopt;
  }
  const PlayerRun* run = Fastest(*file, levelId);
  if (!run) return std::nullopt;
  return *run;
}

bool BestRuns::Offer(const ReplayFile& recording) const {
  if (recording.runs.empty()) return false;
  const PlayerRun& run = recording.runs.back();
  if (run.finishFrames == 0 || run.poses.empty() || run.levelId < 0) return false;
  std::optional<PlayerRun> stored = Load(run.levelId);
  if (stored && stored->finishFrames <= run.finishFrames) return false;
  // The recording keeps every earlier race too (it replays from launch); of the runs only this
  // one is worth its room.
  ReplayFile kept = recording;
  kept.runs = {run};
  std::string error;
  if (!kept.Write(PathFor(run.levelId), &error)) {
    engine::Log::Warning("Best run of level {} could not be kept: {}", run.levelId, error);
    return false;
  }
  return true;
}

}  // namespace replay
