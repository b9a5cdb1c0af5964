#pragma once
// For tests that need a real X server: the test re-runs its own executable under xvfb-run (only
// the named tests) and the run inside does the work.

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace testsupport {

inline bool Installed(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

/// Whether this process is the run inside the X server.
inline bool InsideXvfb() { return std::getenv("RACE_TEST_IN_XVFB") != nullptr; }

struct XvfbRerun {
  std::string skipReason;  ///< why it did not run (a tool is missing); empty when it ran
  int status = -1;         ///< the inner run's exit status
};

/// Runs this executable again under xvfb-run on a screen of `screen` (1080 x 1920 unless given),
/// x11 driver, with `--gtest_filter=filter`. The display search starts at a number taken from the process id:
/// `xvfb-run -a` alone starts every search at 99, and tests started side by side can both pick
/// the same free number before either server holds it.
inline XvfbRerun RerunUnderXvfb(const std::string& filter, const std::string& screen = "1080x1920x24") {
  if (!Installed("xvfb-run")) return {"xvfb-run is not installed"};
  if (!Installed("xdotool")) return {"xdotool is not installed"};
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return {"cannot find the test executable"};
  std::string display = std::to_string(100 + getpid() % 800);
  std::string cmd = "RACE_TEST_IN_XVFB=1 SDL_VIDEODRIVER=x11 xvfb-run -a -n " + display +
                     " -s \"-screen 0 " + screen + "\" '" + self + "' --gtest_filter=" + filter;
  return {"", std::system(cmd.c_str())};
}

}  // namespace testsupport
