#pragma once
// Command-line options of the `race` executable.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RaceOptions {
  bool headless = false;
  /// Frames to run; -1 = until the game quits (windowed) or the default headless length.
  int64_t frames = -1;
  /// Seconds of game time to run (headless), converted to frames of the fixed frame time.
  double seconds = -1;
  /// Seed of the global random generator; absent = from the clock (printed in the report).
  std::optional<uint32_t> seed;
  /// Store path, or ":memory:"; absent = the user's data directory. An empty path keeps
  /// everything in memory, with a warning (never the real profile).
  std::optional<std::string> prefs;
  bool help = false;
  /// PNG file to write with the screen of the last frame; empty = none. Needs a window.
  std::string screenshot;
  /// WAV file to record the game's sound mix into; empty = none. Works headless too.
  std::string audioOut;
  /// A showcase scene to show instead of the game ("characters": the character models).
  std::string showcase;
  /// Print one JSON line per notable game event on stdout.
  bool trace = false;
  /// JSON file of remote-configuration values; empty = remote_config.json beside the store.
  std::string remoteConfig;
  /// JSON file of online settings (game backend); empty = online.json beside the store.
  std::string online;
  /// Single remote-configuration values, "KEY=VALUE", in command-line order.
  std::vector<std::string> tunes;

  /// Frames of a headless run with neither --frames nor --seconds.
  static constexpr int64_t kDefaultHeadlessFrames = 600;
  /// Frames of a --screenshot run without --frames: enough for the scene to be built and drawn.
  static constexpr int64_t kDefaultScreenshotFrames = 30;
  /// Longest --seconds: a year of game time, far beyond any run and well inside a frame count.
  static constexpr double kMaxSeconds = 365.0 * 24 * 3600;
};

struct RaceOptionsResult {
  RaceOptions options;
  std::vector<std::string> errors;  // one line per bad argument
};

RaceOptionsResult ParseRaceOptions(const std::vector<std::string>& args);
/// The store path the options ask for: --prefs as given, else the user's data directory.
std::string StorePath(const RaceOptions& options);
std::string RaceUsage();
