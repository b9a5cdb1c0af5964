#pragma once
// `race --practice STAGE_ID`: one obstacle stage alone (between the start and the finish), run
// again and again with the time shown, and nothing kept: the run plays on a copy of the player's
// progress in memory, so its finishes pay no gold, move no season and change no AI power. Each
// run's time is printed (and traced as `practice_run`); the next run begins a moment after the
// finish. Headless (`--headless --practice N`) a held finger runs it and the run ends after
// `--runs` runs; in the window the player's own finger or mouse runs it until the window closes.
//
// Used together with HoldRun (its finger, its taps at swings, its start of the first run); this
// component goes first in the frame so the first run is already on the practice stage.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/level.h"
#include "engine/core/event.h"
#include "engine/scene/component.h"

namespace engine::ui {
class Text;
}
class StageScript;

struct PracticeArgs {
  /// --practice STAGE_ID; -1 = no practice.
  int stageId = -1;
  /// --runs N: runs before a headless practice ends (0 = until the window closes).
  int runs = 3;
};
/// Takes --practice and --runs out of `args`; errors go to `errors`.
PracticeArgs ExtractPracticeArgs(std::vector<std::string>& args, std::vector<std::string>& errors);
std::string PracticeUsage();

/// Installs, in place of the player's store, an in-memory copy of the progress in it.
void InstallPracticeStore(const std::string& storePath);

struct PracticeOptions {
  int stageId = -1;
  int runs = 0;
  std::function<void(std::string_view)> trace;
  /// Called once: after the asked runs (true), or when the stage is not an obstacle stage (false).
  std::function<void(bool completed, const std::string& reason)> onFinished;
};

class PracticeRun : public engine::Component {
 public:
  /// Seconds between a finish and the next run.
  static constexpr float kPause = 1.5f;

  explicit PracticeRun(PracticeOptions options) : options_(std::move(options)) {}

  /// Times of the runs so far, in seconds.
  const std::vector<float>& Times() const { return times_; }

  void Update() override;

 private:
  bool BuildPractice();
  void StartRun();
  void Finished();
  void ShowTime(float seconds, bool final);
  void Finish(bool completed, const std::string& reason);

  PracticeOptions options_;
  LevelPtr level_;
  bool built_ = false, running_ = false, finished_ = false;
  float runStart_ = 0.0f, pauseLeft_ = -1.0f;
  std::vector<float> times_;
  engine::Subscription stageSub_;
  engine::ui::Text* label_ = nullptr;
};
