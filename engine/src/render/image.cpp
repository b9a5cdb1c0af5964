/*
 * Keeps a picture as tightly packed RGB bytes, three per pixel and row after row, and saves it as
 * a PNG through stb_image_write. Reads outside the picture give black, and writes there do
 * nothing.
 */
#include "engine/render/image.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

// A negative size counts as zero and leaves the image empty; the pixels start out black.
Image::Image(int width, int height)
    : width_(std::max(0, width)), height_(std::max(0, height)),
      rgb_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 3, 0) {}

Color Image::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Black();
  const uint8_t* p = &rgb_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 3];
  return Color::FromBytes(p[0], p[1], p[2]);
}

void Image::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &rgb_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 3];
  // Clamping first keeps the cast within a byte; adding 0.5 rounds to nearest, so 0.5 becomes
  // 127.5 + 0.5 = 128. Alpha is dropped.
  p[0] = static_cast<uint8_t>(Clamp01(c.r) * 255.0f + 0.5f);
  p[1] = static_cast<uint8_t>(Clamp01(c.g) * 255.0f + 0.5f);
  p[2] = static_cast<uint8_t>(Clamp01(c.b) * 255.0f + 0.5f);
}

bool Image::WritePng(const std::string& path) const {
  if (Empty()) {
    Log::Warning("Screenshot \"{}\" not written: the image is empty (nothing was drawn)", path);
    return false;
  }
  // The last argument is the byte distance between rows, which have no padding.
  if (!stbi_write_png(path.c_str(), width_, height_, 3, rgb_.data(), width_ * 3)) {
    Log::Warning("Screenshot \"{}\" could not be written", path);
    return false;
  }
  return true;
}

}  // namespace engine
