#pragma once
// Where an element sits inside its parent, in canvas units (reference pixels, origin bottom-left,
// y up). The anchors are fractions of the parent's rectangle; when both anchors of an axis meet,
// the element has a fixed size on that axis (sizeDelta) placed at anchoredPosition from the anchor;
// when they differ it stretches with the parent, sizeDelta then being added to the anchored span.
// The pivot is the point of the element (fractions of its own size) that anchoredPosition places.

#include "engine/core/math.h"

namespace engine::ui {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr float XMax() const { return x + width; }
  constexpr float YMax() const { return y + height; }
  constexpr Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  constexpr Vec2 Size() const { return {width, height}; }
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= XMax() && p.y >= y && p.y <= YMax(); }
  /// The overlap of two rectangles (zero-sized when they do not meet).
  Rect Intersect(const Rect& o) const;
  constexpr bool operator==(const Rect&) const = default;
};

struct RectTransform {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};
  /// Scales the drawn and hit-tested rectangle about the pivot; layout uses the unscaled size.
  float scale = 1.0f;

  /// The element's rectangle inside `parent` (before scale).
  Rect Place(const Rect& parent) const;
  /// Anchors and pivot at one point of the parent with a fixed size.
  static RectTransform Fixed(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot = {0.5f, 0.5f});
  /// Stretched over the whole parent, inset by `inset` on every side.
  static RectTransform Stretch(float inset = 0.0f);
};

}  // namespace engine::ui
