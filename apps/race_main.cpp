// The game executable. Headless runs step a fixed frame time and always end with a report line.

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "core/game_scene.h"
#include "engine/app/engine.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/net/http_client.h"
#include "engine/render/platform.h"
#include "engine/render/screen_capture.h"
#include "engine/store/key_value_store.h"
#include "engine/time/time.h"
#include "drivers/ad_args.h"
#include "drivers/autoplay.h"
#include "drivers/hold_run.h"
#include "race/race_scene.h"
#include "ui/settings_panel.h"
#include "drivers/showcase_driver.h"
#include "drivers/race_options.h"
#include "drivers/practice_run.h"
#include "drivers/replay_driver.h"
#include "engine/core/assets.h"

namespace {

int64_t FramesToRun(const RaceOptions& o, float frameTime) {
  if (o.frames >= 0) return o.frames;
  if (o.seconds >= 0) return static_cast<int64_t>(std::ceil(o.seconds / frameTime - 1e-6));
  if (!o.screenshot.empty()) return RaceOptions::kDefaultScreenshotFrames;
  return o.headless ? RaceOptions::kDefaultHeadlessFrames : -1;
}

// The settings panel asked for a practice: the game starts again as `race --practice STAGE` with
// the options it was started with, but for those that do not go with a practice. Returns only
// when the new start failed.
int RestartAsPractice(const std::vector<std::string>& launchArgs, int stageId) {
  static const std::set<std::string> kDropped = {"--autoplay", "--hold", "--solo"};
  static const std::set<std::string> kDroppedWithValue = {"--record", "--replay", "--practice", "--runs", "--seasons",
                                                          "--max-races"};
  std::vector<std::string> args{"race"};
  for (size_t i = 0; i < launchArgs.size(); ++i) {
    if (kDropped.count(launchArgs[i])) continue;
    if (kDroppedWithValue.count(launchArgs[i])) {
      ++i;
      continue;
    }
    args.push_back(launchArgs[i]);
  }
  args.push_back("--practice");
  args.push_back(std::to_string(stageId));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::fflush(stdout);
  execv("/proc/self/exe", argv.data());
  std::fprintf(stderr, "race: the practice of stage %d could not be started: %s\n", stageId, std::strerror(errno));
  return 1;
}

}  // namespace

// Frames drawn at the end of a screenshot run.
constexpr int64_t kDrawnBeforeScreenshot = 3;

int main(int argc, char** argv) {
  const std::vector<std::string> launchArgs(argv + 1, argv + argc);
  std::vector<std::string> args = launchArgs;
  std::vector<std::string> autoplayErrors;
  AutoplayArgs autoplay = ExtractAutoplayArgs(args, autoplayErrors);
  HoldRunArgs hold = ExtractHoldRunArgs(args);
  AdArgs adArgs = ExtractAdArgs(args, autoplayErrors);
  ReplayArgs replayArgs = ExtractReplayArgs(args, autoplayErrors);
  PracticeArgs practice = ExtractPracticeArgs(args, autoplayErrors);
  if (practice.stageId >= 0 && (autoplay.enabled || hold.enabled || !replayArgs.record.empty() || !replayArgs.replay.empty()))
    autoplayErrors.push_back("--practice goes alone: not with --autoplay, --hold, --solo, --record or --replay");
  if ((!replayArgs.record.empty() || !replayArgs.replay.empty()) && hold.enabled)
    autoplayErrors.push_back("--record and --replay cannot go with --hold or --solo (they start the race without the menus)");
  if (!replayArgs.replay.empty() && autoplay.enabled)
    autoplayErrors.push_back("--replay plays the recorded touches; it cannot go with --autoplay");
  RaceOptionsResult parsed = ParseRaceOptions(args);
  parsed.errors.insert(parsed.errors.end(), autoplayErrors.begin(), autoplayErrors.end());
  if (!parsed.errors.empty()) {
    for (const auto& e : parsed.errors) std::fprintf(stderr, "race: %s\n", e.c_str());
    std::fputs((RaceUsage() + AutoplayUsage() + HoldRunUsage() + AdUsage() + ReplayUsage() + PracticeUsage()).c_str(), stderr);
    return 2;
  }
  RaceOptions options = parsed.options;
  // A practice is the player alone on one stage: a held finger headless, the player's own in the window.
  if (practice.stageId >= 0) hold = HoldRunArgs{.enabled = true, .hold = options.headless};
  if (options.headless && !options.screenshot.empty()) {
    std::fputs("race: --screenshot needs a window; drop --headless (SDL_VIDEODRIVER=offscreen works without a display)\n",
               stderr);
    return 2;
  }
  if (options.help) {
    std::fputs((RaceUsage() + AutoplayUsage() + HoldRunUsage() + AdUsage() + ReplayUsage() + PracticeUsage()).c_str(), stdout);
    return 0;
  }

  ReplayDriver replayer(replayArgs);
  if (!replayer.LoadReplay(engine::Assets::Root())) return 2;
  uint32_t seed = replayer.Replaying() ? replayer.Seed()
                                       : options.seed.value_or(static_cast<uint32_t>(
                                             std::chrono::steady_clock::now().time_since_epoch().count()));
  engine::Random::InitState(seed);
  // A replay starts from the recorded progress in a store of its own: watching never changes the player's.
  if (practice.stageId >= 0)
    InstallPracticeStore(StorePath(options));  // nothing of a practice is kept
  else
    engine::Prefs::Install(engine::KeyValueStore::Open(replayer.Replaying() ? ":memory:" : StorePath(options)));
  replayer.RestoreStore();
  if (!replayArgs.record.empty()) replayer.RecordTo(replayArgs.record, seed);
  if (!options.headless && options.screenshot.empty() && options.showcase.empty() && !replayer.Replaying() &&
      !hold.enabled)
    replayer.RecordTo(LastRaceReplayPath(), seed);

  engine::EngineConfig config;
  // A screenshot is of frame N of a fixed-step run, as headless runs step: the same frame shows the
  // same moment of the game on any machine, however slow its renderer.
  config.headless = options.headless || !options.screenshot.empty();
  engine::Engine engine(config);
  if (options.headless) {
    engine::AddHeadlessSystems(engine);
  } else {
    std::string error;
    engine::WindowConfig window;
    window.title = "Race";
    if (!engine::AddWindowedSystems(engine, window, &error).window) {
      std::fprintf(stderr,
                   "race: a window needs a display (%s).\n"
                   "race: run with --headless to play without one, or set SDL_VIDEODRIVER=offscreen for screenshots.\n",
                   error.c_str());
      return 1;
    }
  }
  // The network, for the game backend; its answers arrive at the start of a frame (headless: always
  // the frame after the request, so a run replays the same with any network).
  engine::HttpClient& http = engine.AddSystem(std::make_unique<engine::HttpClient>(
      options.headless ? engine::HttpDelivery::NextFrame : engine::HttpDelivery::WhenFinished));
  // Sound: the device in the window; headless, the null backend (which can still record).
  engine::AddAudioSystem(engine, engine::AudioConfig{.device = !options.headless, .recordPath = options.audioOut});
  engine::ScriptedInput* heldFinger = hold.hold ? &InstallHeldFinger(engine) : nullptr;
  // The desktop's simulated ad networks; their answers reach the game at the start of a frame.
  AddSimulatedAdNetworks(engine, seed, adArgs);
  std::unique_ptr<LocalPublisher> publisher = adArgs.localPublisher ? LocalPublisher::Start() : nullptr;
  GameStartOptions game;
  if (publisher) game.publisherAddress = publisher->Address();
  game.remoteConfigPath = options.remoteConfig;
  game.onlineSettingsPath = options.online;
  game.tunes = replayer.Tunes();
  game.tunes.insert(game.tunes.end(), options.tunes.begin(), options.tunes.end());
  // A practice is one obstacle stage: a bonus level the stored progress has due must not take its place.
  if (practice.stageId >= 0) game.tunes.push_back("BonusLevelOn=0");
  if (options.trace)
    game.trace = [](std::string_view line) {
      std::fwrite(line.data(), 1, line.size(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    };
  bool autoplayCompleted = false;
  AutoplayOptions autoplayOptions;
  autoplayOptions.seasons = autoplay.seasons;
  autoplayOptions.maxRaces = autoplay.maxRaces;
  autoplayOptions.trace = game.trace;
  autoplayOptions.onFinished = [&engine, &autoplayCompleted](bool completed, const std::string& reason) {
    autoplayCompleted = completed;
    std::printf("race: autoplay %s: %s\n", completed ? "finished" : "stopped", reason.c_str());
    engine.RequestQuit();
  };
  bool holdCompleted = false;
  HoldRunOptions holdOptions;
  holdOptions.trace = game.trace;
  holdOptions.endWithLevel = hold.hold;
  holdOptions.tapAtSwings = hold.hold;
  holdOptions.finger = heldFinger;
  if (!hold.hold || practice.stageId >= 0) holdOptions.timeLimit = 0.0f;
  if (practice.stageId >= 0) holdOptions.endWithLevel = false;
  bool practiceCompleted = false;
  PracticeOptions practiceOptions{.stageId = practice.stageId, .runs = options.headless ? practice.runs : 0,
                                  .trace = game.trace};
  practiceOptions.onFinished = [&engine, &practiceCompleted](bool completed, const std::string& reason) {
    practiceCompleted = completed;
    std::printf("race: practice %s: %s\n", completed ? "finished" : "stopped", reason.c_str());
    engine.RequestQuit();
  };
  holdOptions.onFinished = [&engine, &holdCompleted](bool completed, const std::string& reason) {
    holdCompleted = completed;
    std::printf("race: hold %s: %s\n", completed ? "finished" : "stopped", reason.c_str());
    engine.RequestQuit();
  };
  auto drivers = [autoplay, autoplayOptions, hold, holdOptions, practiceOptions](engine::Scene& scene) {
    if (practiceOptions.stageId >= 0) scene.CreateObject("Practice").AddComponent<PracticeRun>(practiceOptions);
    if (autoplay.enabled) scene.CreateObject("Autoplay").AddComponent<RaceAutoplay>(autoplayOptions);
    if (hold.enabled) scene.CreateObject("HoldRun").AddComponent<HoldRun>(holdOptions);
  };
  // A practice asked for in the settings panel ends this run; the practice follows (below).
  int practiceAsked = -1;
  engine::Subscription practiceRequest = GameUI::SettingsPanel::OnPracticeRequested.Subscribe([&](int stageId) {
    practiceAsked = stageId;
    engine.RequestQuit();
  });
  auto extras = replayer.WrapExtras([adArgs](engine::Scene& scene) { AddAdPreview(scene, adArgs); }, drivers);
  // A showcase replaces the game's scene.
  if (options.showcase.empty() || !LoadShowcase(engine.GetScene(), options.showcase))
    LoadGameScene(engine.GetScene(), game, extras);

  // An autoplay runs until its seasons are done unless a length is given.
  int64_t frames = (autoplay.enabled || hold.hold) && options.frames < 0 && options.seconds < 0
                       ? -1
                       : FramesToRun(options, config.headlessFrameTime);
  if (replayer.Replaying() && options.frames < 0 && options.seconds < 0) frames = replayer.Frames();
  bool shotWritten = false;
  for (int64_t i = 0; (frames < 0 || i < frames) && !engine.QuitRequested(); ++i) {
    // A screenshot run steps fixed frames, so the frames before the picture need no drawing; the
    // last few are drawn so that the renderer has everything on the GPU when the picture is taken.
    if (!options.screenshot.empty()) engine.SetDrawing(i >= frames - kDrawnBeforeScreenshot);
    if (!options.screenshot.empty() && i == frames - 1)
      engine::ScreenCapture::Request([&](const engine::Image& image) { shotWritten = image.WritePng(options.screenshot); });
    replayer.RunFrame(engine, !config.headless);
  }
  // A report sent on the last frames (a season completed as an autoplay ends) gets a moment to
  // arrive; the game never waits for the backend while it runs.
  http.WaitForCompletion(std::chrono::seconds(2));
  http.DeliverCompleted();
  if (!options.screenshot.empty()) {
    if (!shotWritten) {
      std::fprintf(stderr, "race: no screenshot written to %s\n", options.screenshot.c_str());
      return 1;
    }
    std::printf("race: screenshot written to %s\n", options.screenshot.c_str());
  }

  std::printf("race: ran %llu frames, %.3f s game time, %llu physics steps, seed %u\n",
              static_cast<unsigned long long>(engine::Time::FrameCount()), engine::Time::GameTimeAsDouble(),
              static_cast<unsigned long long>(engine.PhysicsStepCount()), seed);
  // Nothing the player earned may vanish quietly: progress the store could not save fails the run.
  if (!engine::Prefs::Get().Flush()) {
    std::fprintf(stderr, "race: %zu changes could not be saved to the key-value store \"%s\" (see the warnings above)\n",
                 engine::Prefs::Get().UnsavedCount(), StorePath(options).c_str());
    return 3;
  }
  if (practice.stageId >= 0) return practiceCompleted || !options.headless ? 0 : 1;
  if (hold.hold && !holdCompleted) return 1;
  int status = replayer.Finish(autoplay.enabled && !autoplayCompleted ? 1 : 0);
  if (practiceAsked >= 0) {
    engine.GetScene().Clear();
    return RestartAsPractice(launchArgs, practiceAsked);
  }
  return status;
}
