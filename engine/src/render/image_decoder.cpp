#include "engine/render/image_decoder.h"

#include <fmt/format.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/render/texture.h"

// PNG only: the least decoder for outside bytes to reach. The JPEG decoder of the stb_image
// this builds with (2.27) reads past a Huffman table on crafted files (found by fuzz_picture).
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace engine {

namespace {

uint32_t BigEndian(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

/// Walks the PNG's chunks before the decoder does: every chunk must fit in the bytes, and an
/// empty image-data chunk (legal, but never written by a real encoder) is refused, because the
/// decoder copies through a null pointer on one.
bool ChunksSound(std::string_view bytes, std::string& why) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t size = bytes.size(), at = 8;
  if (size < 8 || std::memcmp(p, kSignature, 8) != 0) {
    why = "not a PNG picture";
    return false;
  }
  while (at + 12 <= size) {
    uint32_t length = BigEndian(p + at);
    bool idat = std::memcmp(p + at + 4, "IDAT", 4) == 0;
    if (length > size - at - 12) break;
    if (idat && length == 0) {
      why = "broken picture (an empty image-data chunk)";
      return false;
    }
    if (std::memcmp(p + at + 4, "IEND", 4) == 0) return true;
    at += 12 + static_cast<size_t>(length);
  }
  why = "broken picture (truncated)";
  return false;
}

}  // namespace

Result<std::shared_ptr<Texture>> DecodeImage(std::string_view bytes, const ImageLimits& limits, std::string name) {
  if (bytes.empty()) return Failure{"no bytes"};
  if (bytes.size() > limits.maxBytes)
    return Failure{fmt::format("{} bytes, more than the {} allowed", bytes.size(), limits.maxBytes)};
  std::string why;
  if (!ChunksSound(bytes, why)) return Failure{why};
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  int length = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(data, length, &width, &height, &channels))
    return Failure{fmt::format("not a PNG picture ({})", stbi_failure_reason())};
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
