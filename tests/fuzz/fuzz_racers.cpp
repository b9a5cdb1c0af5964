// The racers file: the player's and the AI racers' models and move animations.

#include "fuzz_support.h"
#include "race/racer_scene_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  ParseRacerScene(fuzz::Text(data, size), "fuzz.json");
  return 0;
}
