#pragma once
// Vector helpers: screen to canvas positions, 2D and 3D rotations, projection.

#include "engine/core/math.h"

namespace ToolScripts::Extentions {

enum class CanvasRenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

/// What a canvas conversion needs to know: the UI canvas supplies it.
struct CanvasDescription {
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  engine::Vec2 size;        // the canvas rectangle, in canvas units
  engine::Vec2 screenSize;  // the screen, in pixels
};

class ConversionExtentions {
 public:
  /// A screen position (pixels) as a position relative to the canvas centre, in canvas units.
  /// Only screen-space-camera canvases are supported; others log an error and give (0, 0).
  static engine::Vec2 ScreenToCanvasPosition(engine::Vec2 screenPosition, const CanvasDescription& canvas);
  /// `v` rotated counter-clockwise by `degrees`.
  static engine::Vec2 Rotate(engine::Vec2 v, float degrees);
  /// `v` rotated by `degrees` about `axis`; a zero axis leaves `v` as it is.
  static engine::Vec3 Rotate(engine::Vec3 v, float degrees, engine::Vec3 axis);
  /// The projection of `a` onto `b`; (0, 0, 0) when `b` is the zero vector.
  static engine::Vec3 ProjectedVector(engine::Vec3 a, engine::Vec3 b);
};

}  // namespace ToolScripts::Extentions
