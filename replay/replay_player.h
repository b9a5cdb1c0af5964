#pragma once
// Plays a recording back (docs/replay.md): the same start (seed, stored progress, tuning), the
// same input frame by frame, the drivers' touches at their place in the frame, and the same frame
// lengths. Along the way it compares the recorded state hashes and, at the end, the outcome of
// every race; a recording made on other content or under other tuning is refused, naming what
// differs, rather than left to drift.
//
// Wiring (the race executable does it): Refusal before anything runs; RestoreStore once the
// replay's own store is installed; Begin once the game scene is built; NextFrameTime for each
// frame's length; DriverSlot from the ReplaySlot where the drivers were; EndFrame after each
// frame until Done; then Report.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "replay/replay_file.h"

namespace engine {
class InputSystem;
}

namespace replay {

class ReplayInput;

class ReplayPlayer {
 public:
  ReplayPlayer(ReplayFile file, std::string path);
  ~ReplayPlayer();
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;

  /// Why this recording cannot replay here (its content differs from `contentRoot`'s); empty
  /// when it can.
  std::string Refusal(const std::string& contentRoot) const;
  /// The remote-configuration texts that bring back the recorded tuning (none when the recording
  /// ran on the built-in values).
  std::vector<std::string> Tunes() const;
  void RestoreStore() const;
  void Begin(engine::InputSystem& input);

  /// Length of the next frame, as recorded.
  float NextFrameTime();
  void DriverSlot();
  void EndFrame();
  /// Every recorded frame has run, or the replay stopped (the tuning differs).
  bool Done() const { return stopped_ || framesRun_ >= file_.frames; }

  /// The outcome of every race and every state hash agreed with the recording.
  bool Matches() const;
  /// Stopped because the tuning in force is not the recorded one.
  bool Refused() const { return stopped_; }
  /// Lines for the player: what was compared and whether it matched.
  std::string Report() const;
  const ReplayFile& File() const { return file_; }

 private:
  void OnResult(int levelId, int rank);
  void CheckTuning();

  ReplayFile file_;
  std::string path_;
  std::unique_ptr<ReplayInput> ownedInput_;
  engine::InputSystem* input_ = nullptr;
  engine::Subscription result_, initialized_;
  uint64_t framesRun_ = 0;
  size_t timeRun_ = 0;
  uint64_t timeUsed_ = 0;
  size_t nextOp_ = 0;
  size_t nextFix_ = 0;
  size_t nextCheck_ = 0;
  std::vector<RaceOutcome> outcomes_;
  uint64_t firstDivergence_ = 0;
  uint64_t checksCompared_ = 0;
  bool stopped_ = false;
  std::string stopReason_;
};

}  // namespace replay
