#pragma once
// The player alone on the track, without the menus: the race starts as soon as the level is
// prepared. `race --hold` adds a finger held on the screen from the first frame and ends the run
// when the player has completed the level (or after a time limit), so a headless run shows the
// player crossing a whole built level. `race --solo` leaves the finger to the player (the mouse in
// the window) and keeps the window open. With a trace sink it writes one line per stage the player
// completes and one when the level is done (docs/trace.md).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "drivers/move_trace.h"
#include "drivers/swing_tapper.h"
#include "engine/scene/component.h"

namespace engine {
class Engine;
class ScriptedInput;
}  // namespace engine
class StageScript;

struct HoldRunArgs {
  /// --hold or --solo.
  bool enabled = false;
  /// --hold: a scripted finger, and the run ends with the level.
  bool hold = false;
};
/// Takes `--hold` and `--solo` out of `args`.
HoldRunArgs ExtractHoldRunArgs(std::vector<std::string>& args);
std::string HoldRunUsage();

/// Puts a scripted finger on the screen for the whole run; adds an input system when the engine
/// has none (headless runs).
engine::ScriptedInput& InstallHeldFinger(engine::Engine& engine);

struct HoldRunOptions {
  /// Receives the trace lines; empty = no trace.
  std::function<void(std::string_view)> trace;
  /// Called once, with whether the player completed the level.
  std::function<void(bool completed, const std::string& reason)> onFinished;
  /// Game seconds after which a run that has not finished gives up; 0 = never.
  float timeLimit = 600.0f;
  /// End the run (onFinished) when the level is completed; otherwise only the trace line.
  bool endWithLevel = true;
  /// The scripted finger taps at swings (a new touch while held), timed by the swing; off when a
  /// person plays (--solo).
  bool tapAtSwings = true;
  /// The held finger (InstallHeldFinger): after a knock-down it lifts and goes down again a
  /// moment after the respawn, as a person's would. Null: the finger is the player's own.
  engine::ScriptedInput* finger = nullptr;
};

class HoldRun : public engine::Component {
 public:
  explicit HoldRun(HoldRunOptions options) : options_(std::move(options)) {}

  void Update() override;

 private:
  bool StartWhenReady();
  void StageDone(StageScript* stage);
  void Finish(bool completed, const std::string& reason);
  void Emit(std::string_view event, const std::string& fields);

  HoldRunOptions options_;
  bool started_ = false;
  bool finished_ = false;
  int stagesDone_ = 0;
  engine::Subscription stageSub_, failSub_;
  SwingTapper swingTapper_;
  MoveTrace moves_{[this](std::string_view event, const std::string& fields) { Emit(event, fields); }};
};
