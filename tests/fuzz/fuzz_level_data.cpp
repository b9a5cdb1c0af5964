// The level catalogue file written by the level generator.

#include "fuzz_support.h"
#include "levels/level_data_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  LevelDataFile::Parse(fuzz::Text(data, size), "fuzz.json");
  return 0;
}
