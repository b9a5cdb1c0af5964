/*
 * Keeps an RGBA picture in main memory, four bytes a pixel, next to the name of its GPU copy. The
 * factories build a byte buffer and hand it to the constructor, which ensures a size of at least
 * 1x1. SetPixel and SetLinear raise version_, so whoever remembers an older number can tell that
 * something changed.
 */
#include "engine/render/texture.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/render/image.h"
#include "render/gpu_release.h"

namespace engine {
namespace {
// Adding 0.5 before the cast rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f); }
}  // namespace

Texture::Texture(std::string name, int width, int height, std::vector<uint8_t> pixels)
    : name_(std::move(name)), width_(width), height_(height), pixels_(std::move(pixels)), id_(NextRenderId()) {
  // A 2x3 picture needs exactly 2 * 3 * 4 = 24 bytes. The pixel accessors index by width and
  // height alone, so a mismatch must not survive construction.
  if (width_ <= 0 || height_ <= 0 || pixels_.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4) {
    Log::Warning("Texture \"{}\": {} bytes do not make a {}x{} RGBA picture; using white", name_, pixels_.size(),
                 width, height);
    width_ = height_ = 1;
    pixels_.assign(4, 255);
  }
}

Texture::~Texture() {
  // The name is queued, not deleted here, and one made under an earlier GPU generation is simply
  // dropped.
  if (gpu_.name && gpu_.generation == GpuGeneration()) GpuReleaseQueue::Get().textures.push_back(gpu_.name);
}

std::shared_ptr<Texture> Texture::Solid(Color c, std::string name) {
  return std::make_shared<Texture>(std::move(name), 1, 1, std::vector<uint8_t>{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)});
}

std::shared_ptr<Texture> Texture::FromImage(const Image& image, std::string name) {
  if (image.Empty()) return Solid(Color::Black(), std::move(name));
  const int w = image.Width(), h = image.Height();
  std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  for (int y = 0; y < h; ++y) {
    // Rows are flipped: with h = 4, target row 0 reads source row 3.
    const uint8_t* src = image.Bytes().data() + static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 3;
    uint8_t* dst = px.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
    for (int x = 0; x < w; ++x) {
      dst[x * 4 + 0] = src[x * 3 + 0];
      dst[x * 4 + 1] = src[x * 3 + 1];
      dst[x * 4 + 2] = src[x * 3 + 2];
      dst[x * 4 + 3] = 255;
    }
  }
  return std::make_shared<Texture>(std::move(name), w, h, std::move(px));
}

Color Texture::GetPixel(int x, int y) const {
  // Reads outside the picture return the nearest edge pixel, whereas SetPixel ignores such
  // coordinates.
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

void Texture::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
  ++version_;
}

void Texture::SetLinear(bool linear) {
  linear_ = linear;
  ++version_;
}

}  // namespace engine
