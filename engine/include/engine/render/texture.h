#pragma once
// An RGBA8 picture on the CPU; the renderer uploads it on first use and after each change.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Image;

class Texture {
 public:
  /// `pixels` holds width x height x 4 bytes, rows from the bottom up. A wrong size is replaced
  /// by opaque white with a warning.
  Texture(std::string name, int width, int height, std::vector<uint8_t> pixels);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  /// A 1 x 1 texture of one colour.
  static std::shared_ptr<Texture> Solid(Color color, std::string name = "solid");
  /// A copy of an RGB image (a screen capture), rows from the bottom up.
  static std::shared_ptr<Texture> FromImage(const Image& image, std::string name = "capture");

  const std::string& Name() const { return name_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);
  bool Linear() const { return linear_; }
  /// Bilinear (true, the default) or nearest sampling.
  void SetLinear(bool linear);

  uint32_t Id() const { return id_; }
  uint32_t Version() const { return version_; }
  struct GpuSlot {
    uint32_t name = 0, version = 0, generation = 0;
  };
  GpuSlot& Gpu() const { return gpu_; }

 private:
  std::string name_;
  int width_, height_;
  std::vector<uint8_t> pixels_;
  bool linear_ = true;
  uint32_t id_;
  uint32_t version_ = 1;
  mutable GpuSlot gpu_;
};

}  // namespace engine
