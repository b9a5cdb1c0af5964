// A stage template file: the track, movement table, camera, nodes, colliders and markers.

#include "fuzz_support.h"
#include "levels/stage_template_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  StageTemplateLoader::Parse(std::string(fuzz::Text(data, size)), "fuzz.json");
  return 0;
}
