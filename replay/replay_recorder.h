#pragma once
// Records a run as it is played (docs/replay.md): the input every source delivers, the touches
// that drivers raise on the touch manager, each frame's length, a state hash now and then, and
// each race's outcome and the player's path through it (for the ghost of a best run).
//
// Wiring (the race executable does it): Begin once the game scene is built, before its first
// frame; OpenDriverSlot / CloseDriverSlot from the two ReplaySlot components that bracket the
// drivers' updates; EndFrame after every frame; File when the run ends or a race is over.
//
// Per frame it only appends to buffers reserved up front, so recording allocates nothing in a
// steady frame (bench/replay measures it).

#include <cstdint>
#include <functional>

#include "engine/core/event.h"
#include "engine/input/input_system.h"
#include "replay/replay_file.h"

class ActorControllerBase;

namespace replay {

class ReplayRecorder : public engine::InputSystem::Observer {
 public:
  struct Options {
    /// Frames between two state hashes in the file (1 = every frame); 0 = none.
    uint64_t checkEvery = 60;
    /// Called after each race's outcome, with the recording so far (the window keeps it).
    std::function<void(const ReplayFile&)> onRaceRecorded;
  };

  ReplayRecorder(uint32_t seed, Options options);
  ~ReplayRecorder() override;
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  /// Notes what the run starts from and starts listening: the input system's sources, the touch
  /// manager, the season's results, the start-up's tuning.
  void Begin(engine::InputSystem* input, int screenWidth, int screenHeight);
  void OpenDriverSlot();
  void CloseDriverSlot();
  /// After each frame: its length, the player's pose while a race runs, a state hash when due.
  void EndFrame();
  /// The recording so far.
  const ReplayFile& File() const { return file_; }

  void OnPolled(size_t source, const engine::InputEvents& events) override;

 private:
  void OnTouch(const ToolScripts::TouchInput& input);
  void AfterTouch();
  void OnResult(int levelId, int rank);
  void SamplePlayer(uint64_t frame);
  void SubscribeLate();

  Options options_;
  ReplayFile file_;
  engine::InputSystem* input_ = nullptr;
  engine::Subscription began_, moved_, ended_, beganAfter_, movedAfter_, endedAfter_, result_, initialized_, finished_;
  bool inSlot_ = false;
  bool lateSubscribed_ = false;
  /// The generator's state a replay has at this point of the frame, if nothing else drew.
  engine::Random::State expected_{};
  uint64_t lastOpFrame_ = 0;
  int opsThisFrame_ = 0;
  bool raceRunning_ = false;
  bool playerFinished_ = false;
};

}  // namespace replay
