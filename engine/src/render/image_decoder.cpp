#include "engine/render/image_decoder.h"

#include <fmt/format.h>

#include <cstring>
#include <vector>

#include "engine/render/texture.h"

// Only the two formats adverts and promotions use: less decoder for outside bytes to reach.
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace engine {

Result<std::shared_ptr<Texture>> DecodeImage(std::string_view bytes, const ImageLimits& limits, std::string name) {
  if (bytes.empty()) return Failure{"no bytes"};
  if (bytes.size() > limits.maxBytes)
    return Failure{fmt::format("{} bytes, more than the {} allowed", bytes.size(), limits.maxBytes)};
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  int length = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(data, length, &width, &height, &channels))
    return Failure{fmt::format("not a PNG or JPEG picture ({})", stbi_failure_reason())};
  if (width <= 0 || height <= 0) return Failure{"a picture without pixels"};
  if (static_cast<long long>(width) * height > limits.maxPixels)
    return Failure{fmt::format("{} x {} pixels, more than the {} allowed", width, height, limits.maxPixels)};
  stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
  if (!pixels) return Failure{fmt::format("broken picture ({})", stbi_failure_reason())};
  // Files store rows from the top; textures want them from the bottom.
  size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> flipped(row * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    std::memcpy(flipped.data() + static_cast<size_t>(height - 1 - y) * row, pixels + static_cast<size_t>(y) * row, row);
  stbi_image_free(pixels);
  return std::make_shared<Texture>(std::move(name), width, height, std::move(flipped));
}

}  // namespace engine
