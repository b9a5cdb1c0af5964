/*
 * Wraps the frame loop to record a run or play one back. LoadReplay creates player_ and RecordTo
 * creates recorder_, and the other methods choose their path by which of the two exists, with
 * player_ taking precedence. WrapExtras hooks the chosen one into the scene, RunFrame steps it
 * along with the engine, and Finish writes the recording, prints the replay's report and picks the
 * exit status. The scene's callbacks capture this object, so it has to outlive the scene.
 */
#include "drivers/replay_driver.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <thread>

#include "drivers/option_args.h"
#include "engine/app/engine.h"
#include "engine/input/input_system.h"
#include "engine/scene/scene.h"
#include "engine/share/share_sheet.h"
#include "engine/window/screen.h"
#include "replay/best_runs.h"
#include "replay/ghost_racer.h"
#include "replay/ghost_settings.h"
#include "replay/replay_file.h"
#include "replay/replay_player.h"
#include "replay/replay_recorder.h"
#include "replay/replay_slot.h"

ReplayArgs ExtractReplayArgs(std::vector<std::string>& args, std::vector<std::string>& errors) {
  ReplayArgs out;
  TakeOptionValue(args, "--record", out.record, errors);
  TakeOptionValue(args, "--replay", out.replay, errors);
  std::string every;
  if (TakeOptionValue(args, "--check-every", every, errors)) {
    auto [end, ec] = std::from_chars(every.data(), every.data() + every.size(), out.checkEvery);
    // The field is unsigned, so "-1" is refused here, while 0 is accepted.
    if (ec != std::errc() || end != every.data() + every.size())
      errors.push_back("--check-every expects a whole number >= 0, got \"" + every + "\"");
  }
  std::string ghost;
  if (TakeOptionValue(args, "--ghost", ghost, errors)) {
    if (ghost == "on" || ghost == "off")
      out.ghost = ghost == "on";
    else
      errors.push_back("--ghost expects on or off, got \"" + ghost + "\"");
  }
  // Checked on the texts left after extraction, so a flag that lacked its value does not count as
  // given.
  if (!out.record.empty() && !out.replay.empty()) errors.push_back("--record and --replay cannot go together");
  return out;
}

std::string ReplayUsage() {
  return "  --record FILE      record the run (from launch) to FILE, to be played again with --replay\n"
         "  --replay FILE      play a recorded run again and say whether its outcome matches\n"
         "                     (the window keeps the last run in last_race.replay in the data folder)\n"
         "  --check-every N    frames between two state hashes in a recording (default 60; 1 = every frame)\n"
         "  --ghost on|off     show the ghost of the best run in races (stored; default on)\n";
}

std::string LastRaceReplayPath() { return engine::DataFolder() + "/last_race.replay"; }

ReplayDriver::ReplayDriver(ReplayArgs args) : args_(std::move(args)) {}
// Defined here, where the recorder and player types are complete; the header only declares them,
// and unique_ptr needs the full type to delete one.
ReplayDriver::~ReplayDriver() = default;

bool ReplayDriver::Replaying() const { return player_ != nullptr; }
bool ReplayDriver::Recording() const { return recorder_ != nullptr; }

bool ReplayDriver::LoadReplay(const std::string& contentRoot) {
  if (args_.replay.empty()) return true;
  std::string error;
  std::optional<replay::ReplayFile> file = replay::ReplayFile::Read(args_.replay, &error);
  if (!file) {
    std::fprintf(stderr, "race: not a replay: %s\n", error.c_str());
    return false;
  }
  player_ = std::make_unique<replay::ReplayPlayer>(std::move(*file), args_.replay);
  // The player has to exist before it can be asked whether it refuses this content. A refused one
  // is dropped again, so Replaying() stays false after a failed load.
  if (std::string refusal = player_->Refusal(contentRoot); !refusal.empty()) {
    std::fprintf(stderr, "race: %s\n", refusal.c_str());
    player_.reset();
    return false;
  }
  return true;
}

// 0 can also be a real seed, so Replaying() has to be asked to tell the two apart.
uint32_t ReplayDriver::Seed() const { return player_ ? player_->File().seed : 0; }

std::vector<std::string> ReplayDriver::Tunes() const { return player_ ? player_->Tunes() : std::vector<std::string>{}; }

void ReplayDriver::RestoreStore() const {
  if (player_) player_->RestoreStore();
  // Written after the recorded progress, so a --ghost on the command line wins over whatever was
  // restored.
  if (args_.ghost) replay::GhostSettings::SetEnabled(*args_.ghost);
}

// There is one recorder however many paths are added: a second call only adds a file for the same
// recording, and its seed is ignored.
void ReplayDriver::RecordTo(std::string path, uint32_t seed) {
  recordPaths_.push_back(std::move(path));
  if (recorder_) return;
  replay::ReplayRecorder::Options options;
  options.checkEvery = args_.checkEvery;
  // A crash or a closed window later still leaves every race played so far.
  options.onRaceRecorded = [this](const replay::ReplayFile& file) {
    // Not the final write, so it prints no success line; each race rewrites the files with the
    // recording so far.
    WriteRecording(false);
    replay::BestRuns::InDataFolder().Offer(file);
  };
  recorder_ = std::make_unique<replay::ReplayRecorder>(seed, std::move(options));
}

// The order of creation matters. When recording, the opening slot is created before the drivers'
// objects and the closing slot after them, so the drivers sit between the two. When replaying, a
// single slot stands in for the drivers and the function returns before they are added, so a
// scripted finger cannot mix with the recorded input.
std::function<void(engine::Scene&)> ReplayDriver::WrapExtras(std::function<void(engine::Scene&)> before,
                                                             std::function<void(engine::Scene&)> drivers) {
  return [this, before = std::move(before), drivers = std::move(drivers)](engine::Scene& scene) {
    if (before) before(scene);
    if (!player_) scene.CreateObject("GhostRacer").AddComponent<replay::GhostRacer>(replay::BestRuns::InDataFolder());
    if (player_) {
      scene.CreateObject("ReplayDrivers").AddComponent<replay::ReplaySlot>([this] { player_->DriverSlot(); });
      if (engine::InputSystem* input = engine::InputSystem::Current()) player_->Begin(*input);
      return;
    }
    if (recorder_)
      scene.CreateObject("ReplayDriversOpen").AddComponent<replay::ReplaySlot>([this] { recorder_->OpenDriverSlot(); });
    if (drivers) drivers(scene);
    if (recorder_) {
      scene.CreateObject("ReplayDriversClose").AddComponent<replay::ReplaySlot>([this] { recorder_->CloseDriverSlot(); });
      recorder_->Begin(engine::InputSystem::Current(), engine::Screen::Width(), engine::Screen::Height());
    }
  };
}

int64_t ReplayDriver::Frames() const { return player_ ? static_cast<int64_t>(player_->File().frames) : -1; }

void ReplayDriver::RunFrame(engine::Engine& engine, bool paced) {
  if (!player_) {
    engine.RunFrame();
    if (recorder_) recorder_->EndFrame();
    return;
  }
  // Asked before the frame as well as after it, so a recording with nothing left to play quits
  // without running a frame.
  if (player_->Done()) {
    engine.RequestQuit();
    return;
  }
  // The engine is stepped by the recorded length instead of measuring its own, so game time
  // advances as it did in the recording.
  float dt = player_->NextFrameTime();
  auto start = std::chrono::steady_clock::now();
  engine.RunFrame(dt);
  player_->EndFrame();
  // Watched in the window, the replay keeps the recorded pace.
  if (paced) std::this_thread::sleep_until(start + std::chrono::duration<float>(dt));
  if (player_->Done()) engine.RequestQuit();
}

void ReplayDriver::WriteRecording(bool finalWrite) const {
  if (!recorder_) return;
  // A path that cannot be written is reported and the loop goes on, so one bad file does not cost
  // the others. Only the --record file gets a success line, and only at the end of the run.
  for (const std::string& path : recordPaths_) {
    std::string error;
    if (!recorder_->File().Write(path, &error))
      std::fprintf(stderr, "race: the recording could not be kept: %s\n", error.c_str());
    else if (finalWrite && path == args_.record)
      std::printf("race: recorded %llu frames and %zu races to %s\n",
                  static_cast<unsigned long long>(recorder_->File().frames), recorder_->File().outcomes.size(),
                  path.c_str());
  }
}

// While replaying, the status passed in is dropped and the replay's result decides. Refusal is
// tested before the match, so a refused replay gives 4 and not the 1 of a mismatch; its report
// goes to stderr.
int ReplayDriver::Finish(int status) {
  WriteRecording(true);
  if (!player_) return status;
  std::string report = player_->Report();
  std::fputs(report.c_str(), player_->Refused() ? stderr : stdout);
  if (player_->Refused()) return 4;
  return player_->Matches() ? 0 : 1;
}
