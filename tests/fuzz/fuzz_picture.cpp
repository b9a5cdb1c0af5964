// A downloaded promotion picture: the limits are checked before decoding, then PNG only.

#include "engine/render/image_decoder.h"
#include "engine/render/texture.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  engine::ImageLimits limits{64 * 1024, 512 * 512};
  auto texture = engine::DecodeImage(fuzz::Text(data, size), limits, "fuzz");
  if (texture && static_cast<long long>((*texture)->Width()) * (*texture)->Height() > limits.maxPixels) __builtin_trap();
  return 0;
}
