#pragma once
// Collects a canvas's quads into its draw data, starting a new batch whenever the texture or the
// clip rectangle changes (draw order is kept: later quads cover earlier ones).

#include "engine/ui/draw_data.h"

namespace engine::ui {

class MeshBuilder {
 public:
  explicit MeshBuilder(UiDrawData& out) : out_(out) {}

  void SetClip(bool clipped, const Rect& clip) {
    clipped_ = clipped;
    clip_ = clip;
  }
  /// A quad over `rect` (screen pixels) sampling [uvMin, uvMax].
  void Quad(const Texture* texture, const Rect& rect, Vec2 uvMin, Vec2 uvMax, uint32_t rgba);
  /// Any four corners in the order bottom-left, top-left, top-right, bottom-right (or a fan).
  void Quad(const Texture* texture, const UiVertex (&corners)[4]);

 private:
  void Begin(const Texture* texture);
  UiDrawData& out_;
  bool clipped_ = false;
  Rect clip_;
};

}  // namespace engine::ui
