// A character model file: rig, parts and poses.

#include <vector>

#include "characters/character_loader.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  std::vector<std::string> warnings;
  ParseCharacterDefinition(fuzz::Text(data, size), "fuzz.json", &warnings);
  return 0;
}
