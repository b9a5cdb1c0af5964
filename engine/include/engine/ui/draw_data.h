#pragma once
// What a canvas hands the renderer: quads in screen pixels (origin bottom-left, y up) with texture
// coordinates and colours, grouped into batches that share a texture and a clip rectangle. The
// lists keep their capacity, so a rebuild in a steady frame allocates nothing.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"

namespace engine {
class Texture;
}

namespace engine::ui {

/// 20 bytes: position, texture coordinate and an 8-bit RGBA colour.
struct UiVertex {
  float x, y;
  float u, v;
  uint32_t rgba;
};

struct UiBatch {
  const Texture* texture = nullptr;  // null: plain colour
  bool clipped = false;
  Rect clip;            // screen pixels, when clipped
  uint32_t firstQuad = 0;
  uint32_t quadCount = 0;
};

struct UiDrawData {
  std::vector<UiVertex> vertices;  // four per quad: bottom-left, top-left, top-right, bottom-right
  std::vector<UiBatch> batches;
  void Clear() {
    vertices.clear();
    batches.clear();
  }
  uint32_t QuadCount() const { return static_cast<uint32_t>(vertices.size() / 4); }
};

uint32_t PackColor(Color c);

}  // namespace engine::ui
