// An animator controller file: parameters, layers, states and transitions.

#include "engine/animator/animator_controller_loader.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  engine::ParseAnimatorController(fuzz::Text(data, size), "fuzz.json");
  return 0;
}
