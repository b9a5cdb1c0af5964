#pragma once
// `race --record FILE` and `race --replay FILE` (docs/replay.md): what the executable does
// around its frame loop to record a run or to play one back. In the window every run is also
// recorded to last_race.replay in the game's data folder, written after each race, so the last
// race can always be watched again.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
class Scene;
}  // namespace engine
namespace replay {
class ReplayPlayer;
class ReplayRecorder;
}  // namespace replay

struct ReplayArgs {
  /// --record FILE.
  std::string record;
  /// --replay FILE.
  std::string replay;
  /// --check-every N: frames between two state hashes in a recording (1 = every frame).
  uint64_t checkEvery = 60;
  /// --ghost on|off: stores whether races show the ghost of the best run.
  std::optional<bool> ghost;
};
/// Takes --record, --replay and --check-every out of `args`; errors go to `errors`.
ReplayArgs ExtractReplayArgs(std::vector<std::string>& args, std::vector<std::string>& errors);
std::string ReplayUsage();

/// The recording kept in the window: last_race.replay in the game's data folder.
std::string LastRaceReplayPath();

class ReplayDriver {
 public:
  explicit ReplayDriver(ReplayArgs args);
  ~ReplayDriver();

  bool Replaying() const;
  bool Recording() const;

  /// Reads the recording to replay; false (with a message on stderr naming the file and what is
  /// wrong with it) when it cannot replay here.
  bool LoadReplay(const std::string& contentRoot);
  /// The replayed run's seed.
  uint32_t Seed() const;
  /// Tuning texts that come before the command line's own --tune values.
  std::vector<std::string> Tunes() const;
  /// Once the store is installed: the recorded progress goes into a replay's store; --ghost is
  /// stored.
  void RestoreStore() const;

  /// Starts recording to `path` (in addition to --record, or instead of it) from launch.
  void RecordTo(std::string path, uint32_t seed);

  /// Wraps the scene's extras: the drivers' slot goes around `drivers` (recording) or in their
  /// place (replaying, where the drivers do not run); the ghost of the best run comes along
  /// unless replaying.
  std::function<void(engine::Scene&)> WrapExtras(std::function<void(engine::Scene&)> before,
                                                 std::function<void(engine::Scene&)> drivers);

  /// Frames the replay runs; -1 when not replaying.
  int64_t Frames() const;
  /// One frame of the loop: the recorded length when replaying, the engine's own otherwise.
  void RunFrame(engine::Engine& engine, bool paced);
  /// Writes the recording; prints the replay's report. The exit status of the run (0 when the
  /// replay matched, 1 when it did not, 4 when it was refused; otherwise `status`).
  int Finish(int status);

 private:
  void WriteRecording(bool finalWrite) const;

  ReplayArgs args_;
  std::vector<std::string> recordPaths_;
  std::unique_ptr<replay::ReplayRecorder> recorder_;
  std::unique_ptr<replay::ReplayPlayer> player_;
};
