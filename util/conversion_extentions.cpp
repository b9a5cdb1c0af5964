#include "util/conversion_extentions.h"

#include <cmath>

#include "engine/core/log.h"

namespace ToolScripts::Extentions {

engine::Vec2 ConversionExtentions::ScreenToCanvasPosition(engine::Vec2 screenPosition,
                                                          const CanvasDescription& canvas) {
  if (canvas.renderMode != CanvasRenderMode::ScreenSpaceCamera) {
    engine::Log::Error("RenderMode should be ScreenSpaceCamera. Other render modes not supported yet!");
    return {};
  }
  engine::Vec2 normalized = screenPosition / canvas.screenSize;
  return canvas.size * (normalized - engine::Vec2(0.5f, 0.5f));
}

engine::Vec2 ConversionExtentions::Rotate(engine::Vec2 v, float degrees) {
  // The game's own degree-to-radian factor, kept for results identical to its tuning.
  float a = degrees * 0.017453292f;
  float c = std::cos(a);
  float s = std::sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

engine::Vec3 ConversionExtentions::Rotate(engine::Vec3 v, float degrees, engine::Vec3 axis) {
  return engine::Quat::AngleAxis(degrees, axis) * v;
}

engine::Vec3 ConversionExtentions::ProjectedVector(engine::Vec3 a, engine::Vec3 b) {
  float lengthSquared = engine::Dot(b, b);
  // Onto nothing there is no direction to project on; 0/0 would spread NaN through the caller.
  if (lengthSquared == 0.0f) return {};
  return b * engine::Dot(b, a) / lengthSquared;
}

}  // namespace ToolScripts::Extentions
