/*
 * Reads the command line from left to right into RaceOptions, collecting an error for each bad
 * argument instead of stopping at the first. The options come back even when there are errors, and
 * may then hold a refused number, so the caller has to look at errors before using them. An option
 * repeated later replaces the earlier value, except --tune, which adds to a list. Options that
 * belong to other parsers have to be taken out first, since a name not known here is an error.
 */
#include "drivers/race_options.h"

#include <charconv>
#include <cmath>

#include "engine/store/key_value_store.h"

namespace {

// Accepts a text only if all of it is the number, and leaves out unchanged otherwise. std::stod
// reports bad or overflowing text by throwing, which becomes false here; it also reads "inf" and
// "nan", so those are refused separately. "1.5x" fails because only 3 of its 4 characters are
// used.
template <typename T>
bool ParseNumber(const std::string& text, T& out) {
  if constexpr (std::is_floating_point_v<T>) {
    try {
      size_t used = 0;
      double v = std::stod(text, &used);
      if (used != text.size() || !std::isfinite(v)) return false;
      out = static_cast<T>(v);
      return true;
    } catch (...) {
      return false;
    }
  } else {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
  }
}

}  // namespace

RaceOptionsResult ParseRaceOptions(const std::vector<std::string>& args) {
  RaceOptionsResult r;
  RaceOptions& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i onto the value, so the loop does not read it as an option of its own. That is also
    // how "--frames -5" reaches the range check instead of being reported as unknown. Null means
    // the error is already recorded, so the callers just skip the option.
    auto value = [&](const char* name) -> const std::string* {
      if (i + 1 >= args.size()) {
        r.errors.push_back(std::string(name) + " needs a value");
        return nullptr;
      }
      return &args[++i];
    };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--frames") {
      // The default of -1 means "not given", so a negative number cannot be asked for.
      if (const std::string* v = value("--frames"); v && (!ParseNumber(*v, o.frames) || o.frames < 0))
        r.errors.push_back("--frames expects a whole number >= 0, got \"" + *v + "\"");
    } else if (a == "--seconds") {
      if (const std::string* v = value("--seconds");
          v && (!ParseNumber(*v, o.seconds) || o.seconds < 0 || o.seconds > RaceOptions::kMaxSeconds))
        r.errors.push_back("--seconds expects a number in [0, 31536000], got \"" + *v + "\"");
    } else if (a == "--seed") {
      // Parsed into a local first, so a bad seed leaves the option absent. 4294967296 is one too
      // many for 32 bits and is refused rather than wrapped to 0.
      uint32_t seed = 0;
      if (const std::string* v = value("--seed")) {
        if (ParseNumber(*v, seed))
          o.seed = seed;
        else
          r.errors.push_back("--seed expects a whole number in [0, 4294967295], got \"" + *v + "\"");
      }
    } else if (a == "--screenshot") {
      if (const std::string* v = value("--screenshot")) o.screenshot = *v;
    } else if (a == "--audio-out") {
      if (const std::string* v = value("--audio-out")) o.audioOut = *v;
    } else if (a == "--showcase") {
      if (const std::string* v = value("--showcase")) {
        if (*v == "characters" || *v == "models")
          o.showcase = *v;
        else
          r.errors.push_back("unknown showcase \"" + *v + "\" (known: characters, models)");
      }
    } else if (a == "--prefs") {
      if (const std::string* v = value("--prefs")) o.prefs = *v;
    } else if (a == "--trace") {
      o.trace = true;
    } else if (a == "--remote-config") {
      if (const std::string* v = value("--remote-config")) o.remoteConfig = *v;
    } else if (a == "--online") {
      if (const std::string* v = value("--online")) o.online = *v;
    } else if (a == "--tune") {
      if (const std::string* v = value("--tune")) {
        // The key may not be empty but the value may: "speed=" is kept and "=5" is refused. An
        // empty text has no '=', so the first test catches it before front() needs a character.
        if (v->find('=') == std::string::npos || v->front() == '=')
          r.errors.push_back("--tune expects KEY=VALUE, got \"" + *v + "\"");
        else
          o.tunes.push_back(*v);
      }
    } else {
      r.errors.push_back("unknown option \"" + a + "\"");
    }
  }
  return r;
}

// Asks whether --prefs was given, not whether it has text: an empty path is returned as it is, and
// does not fall back to the default path.
std::string StorePath(const RaceOptions& options) {
  return options.prefs ? *options.prefs : engine::KeyValueStore::DefaultPath();
}

std::string RaceUsage() {
  return "usage: race [options]\n"
         "  --headless         run without a window or GPU, stepping a fixed 1/60 s frame\n"
         "  --frames N         run N frames, then exit with a report\n"
         "  --seconds S        run S seconds of game time (headless), then exit with a report\n"
         "  --seed N           seed the random generator (a run with the same seed and input replays)\n"
         "  --screenshot FILE  write the last frame's screen to FILE (PNG); needs a window or\n"
         "                     SDL_VIDEODRIVER=offscreen\n"
         "  --audio-out FILE   record the sound mix to FILE (16-bit stereo WAV), headless too\n"
         "  --prefs PATH       keep the player's progress in PATH (\":memory:\" or \"\" keeps nothing)\n"
         "  --trace            print one JSON line per notable game event (docs/trace.md)\n"
         "  --remote-config F  read remote-configuration values from the JSON file F\n"
         "                     (default: remote_config.json beside the --prefs file, if present)\n"
         "  --tune KEY=VALUE   set one remote-configuration value (repeatable; docs/tuning.md)\n"
         "  --online F         read the game backend's address and key from the JSON file F\n"
         "                     (default: online.json beside the --prefs file, if present; docs/online.md)\n"
         "  --showcase NAME    show a showcase scene instead of the game (characters, models)\n"
         "  --help             print this text\n";
}
