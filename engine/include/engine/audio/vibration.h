#pragma once
// The phone's vibrator. A platform port installs its handler; on desktop the default writes an
// information line to the log, so a run shows when it would have buzzed.

#include <functional>

namespace engine {

class Vibration {
 public:
  using Handler = std::function<void(int milliseconds)>;

  /// Buzzes for `milliseconds` (ignored at 0 or less).
  static void Vibrate(int milliseconds);
  /// Replaces the platform call (a port, or a test that counts); empty restores the default.
  /// Returns the old handler.
  static Handler SetHandler(Handler handler);
};

}  // namespace engine
