#pragma once
// Turns the bytes of a downloaded PNG into a texture, within limits checked before any
// pixel is decoded: the byte count, then the picture's size read from its header. Anything else
// (another format, JPEG included, a broken or truncated file, a picture over the limits) gives no texture and
// says why.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/json/result.h"

namespace engine {

class Texture;

struct ImageLimits {
  size_t maxBytes = 512 * 1024;
  /// Width x height.
  long long maxPixels = 1024 * 1024;
};

/// The decoded picture (RGBA8, rows from the bottom up), or why there is none.
Result<std::shared_ptr<Texture>> DecodeImage(std::string_view bytes, const ImageLimits& limits, std::string name);

}  // namespace engine
