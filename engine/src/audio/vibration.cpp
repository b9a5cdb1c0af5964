#include "engine/audio/vibration.h"

#include "engine/core/log.h"

namespace engine {

namespace {

Vibration::Handler& Current() {
  static Vibration::Handler handler;
  return handler;
}

}  // namespace

void Vibration::Vibrate(int milliseconds) {
  if (milliseconds <= 0) return;
  if (Current()) {
    Current()(milliseconds);
    return;
  }
  // Desktop: there is no vibrator; the log shows when the phone would buzz.
  Log::Info("Vibrate {} ms", milliseconds);
}

Vibration::Handler Vibration::SetHandler(Handler handler) {
  Handler old = std::move(Current());
  Current() = std::move(handler);
  return old;
}

}  // namespace engine
