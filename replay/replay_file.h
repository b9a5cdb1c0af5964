#pragma once
// A recorded run of the game: everything a headless run needs to play it again frame for frame,
// and what it came to. A run is recorded from launch, so that the generator's state, the
// obstacles' phases and every earlier race are the same when the recorded races come round again.
//
// On disk it is one JSON object (docs/replay.md lists the fields); Read names the file and the
// field of anything malformed and refuses the whole file, since half a recording cannot replay.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/input/input_source.h"
#include "characters/pose.h"
#include "race/touch_input.h"

namespace replay {

/// One source's pointer, key or text events of one frame, as the input system polled them.
struct InputRecord {
  uint64_t frame = 0;
  uint32_t source = 0;
  enum class Kind : uint8_t { Pointer, Key, Text } kind = Kind::Pointer;
  engine::PointerEvent pointer;
  engine::KeyEvent key;
  std::string text;
};

/// A touch event raised on the touch manager by a driver rather than by the device (the
/// autoplay's finger), with the generator's state just before the racers saw it.
struct TouchOp {
  uint64_t frame = 0;
  /// The same touch, as the first of each following frame, this many frames in all (a held finger).
  uint64_t count = 1;
  ToolScripts::TouchInput input;
  /// Raised from the drivers' slot of the frame's updates; otherwise from an event handler.
  bool inDriverSlot = true;
  /// The driver drew from the generator before raising it: the racers saw it in state `before`.
  bool hasBefore = false;
  engine::Random::State before{};
  /// While recording: no other touch followed it in its last frame (so the run may go on).
  bool lastOfItsFrame = true;
};

/// The generator's state at the end of the drivers' slot, in a frame whose drivers drew from it.
struct RandomFix {
  uint64_t frame = 0;
  engine::Random::State after{};
};

/// `count` consecutive frames of the same unscaled frame time.
struct FrameTimeRun {
  uint64_t count = 0;
  float seconds = 0.0f;
};

/// A race as it ended: what the result screen showed.
struct RaceOutcome {
  int levelId = -1;
  int rank = 0;
  std::vector<std::string> finishOrder;
  int goldAfter = 0;
  friend bool operator==(const RaceOutcome&, const RaceOutcome&) = default;
};

/// Where the player's racer was and how it stood, sampled while a race ran (for its ghost). The
/// place is in the frame of the stage it was on, so a ghost follows the same stage wherever the
/// level builder put it this time.
struct PoseSample {
  int stageIndex = 0;
  int stageId = -1;
  /// Position and yaw (degrees) relative to the stage's own place and turn.
  float x = 0, y = 0, z = 0;
  float yaw = 0;
  Poses::Pose body;
};

/// The player's run in one race: poses every kPoseEvery frames from the race's start.
struct PlayerRun {
  int levelId = -1;
  uint64_t startFrame = 0;
  /// Frames from the start to the player's finish; 0 when the player did not finish.
  uint64_t finishFrames = 0;
  std::vector<PoseSample> poses;
};

/// A state hash the replay compares with its own at the same frame.
struct StateCheck {
  uint64_t frame = 0;
  uint64_t hash = 0;
};

using StoredValue = std::variant<int, std::string>;

class ReplayFile {
 public:
  static constexpr int kVersion = 1;
  static constexpr uint64_t kPoseEvery = 4;

  int version = kVersion;
  uint32_t seed = 0;
  /// Screen size the pointer positions refer to.
  int screenWidth = 0, screenHeight = 0;
  /// Content file (relative path) -> hash of its bytes.
  std::vector<std::pair<std::string, uint64_t>> content;
  /// Tuning value name -> its value as text, as in force when the game started.
  std::vector<std::pair<std::string, std::string>> tuning;
  /// A remote-configuration source delivered the tuning (otherwise the built-in values held).
  bool tuningDelivered = false;
  /// The stored progress at launch: key -> value, for the keys that were present.
  std::vector<std::pair<std::string, StoredValue>> store;
  uint64_t frames = 0;
  std::vector<FrameTimeRun> frameTimes;
  std::vector<InputRecord> input;
  std::vector<TouchOp> touchOps;
  std::vector<RandomFix> randomFixes;
  std::vector<StateCheck> checks;
  std::vector<RaceOutcome> outcomes;
  std::vector<PlayerRun> runs;

  /// Writes the file (through a temporary beside it, so a crash never leaves half a file).
  bool Write(const std::string& path, std::string* error) const;
  /// Reads `path`; nullopt with `error` = "FILE: field ...: problem" when it is not a recording.
  static std::optional<ReplayFile> Read(const std::string& path, std::string* error);
  /// The same for text in memory; `source` names it in errors.
  static std::optional<ReplayFile> Parse(const std::string& text, const std::string& source, std::string* error);
  std::string ToText() const;

  /// The level ids of the recorded races, in order.
  std::vector<int> Levels() const;
};

}  // namespace replay
