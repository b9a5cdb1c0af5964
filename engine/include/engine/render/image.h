#pragma once
// An RGB8 picture in memory, as a screen capture produces it: rows from the top down.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Image {
 public:
  Image() = default;
  Image(int width, int height);

  bool Empty() const { return width_ == 0 || height_ == 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::vector<uint8_t>& Bytes() { return rgb_; }
  const std::vector<uint8_t>& Bytes() const { return rgb_; }
  /// The pixel at column x, row y counted from the top; black outside the image.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);

  /// Writes a PNG. On failure logs a warning naming the file and returns false.
  bool WritePng(const std::string& path) const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> rgb_;
};

}  // namespace engine
