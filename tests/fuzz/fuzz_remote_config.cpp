// The remote-configuration reader: a JSON object of key -> value applied to the tuning values.

#include "core/firebase_controller.h"
#include "core/remote_config.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  FirebaseController::RestoreInitialValues();
  RemoteConfig config;
  config.LoadText(fuzz::Text(data, size), "fuzz.json");
  config.Apply(FirebaseController::DefaultTable());
  FirebaseController::RestoreInitialValues();
  return 0;
}
