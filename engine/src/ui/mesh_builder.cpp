/*
 * Collects textured, coloured quads into one vertex list and a list of batches over it. Each quad
 * adds four vertices and is counted in the last batch, which Begin either continues or follows
 * with a new one.
 */
#include "engine/ui/mesh_builder.h"

#include <algorithm>

namespace engine::ui {

uint32_t PackColor(Color c) {
  auto byte = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  // Little-endian RGBA bytes, as GL reads GL_UNSIGNED_BYTE x 4.
  return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16 | byte(c.a) << 24;
}

void MeshBuilder::Begin(const Texture* texture) {
  if (!out_.batches.empty()) {
    const UiBatch& last = out_.batches.back();
    // Only the last batch can be continued, which keeps quads in the order they were added. The
    // clip rectangle matters only while clipping is on.
    if (last.texture == texture && last.clipped == clipped_ && (!clipped_ || last.clip == clip_)) return;
  }
  UiBatch b;
  b.texture = texture;
  b.clipped = clipped_;
  b.clip = clip_;
  b.firstQuad = out_.QuadCount();
  out_.batches.push_back(b);
}

void MeshBuilder::Quad(const Texture* texture, const Rect& r, Vec2 uvMin, Vec2 uvMax, uint32_t rgba) {
  UiVertex v[4] = {{r.x, r.y, uvMin.x, uvMin.y, rgba},
                   {r.x, r.YMax(), uvMin.x, uvMax.y, rgba},
                   {r.XMax(), r.YMax(), uvMax.x, uvMax.y, rgba},
                   {r.XMax(), r.y, uvMax.x, uvMin.y, rgba}};
  Quad(texture, v);
}

void MeshBuilder::Quad(const Texture* texture, const UiVertex (&corners)[4]) {
  Begin(texture);
  out_.vertices.insert(out_.vertices.end(), corners, corners + 4);
  ++out_.batches.back().quadCount;
}

}  // namespace engine::ui
