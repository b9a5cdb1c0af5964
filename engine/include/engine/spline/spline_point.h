#pragma once
// A control point of a spline and a sample evaluated on one.

#include <cstdint>

#include "engine/core/math.h"

namespace engine {

/// A control point. Only the position shapes the curve; normal, size and colour are carried along
/// and blended linearly between points. A point made from a position has the defaults below.
struct SplinePoint {
  Vec3 position;
  Vec3 normal = Vec3::Up();
  float size = 1.0f;
  Color color = Color::White();

  constexpr SplinePoint() = default;
  constexpr explicit SplinePoint(Vec3 position_) : position(position_) {}
  constexpr bool operator==(const SplinePoint&) const = default;
};

/// The spline at one percent: where it is, which way it heads (unit length) and the blended point
/// attributes there.
struct SplineSample {
  Vec3 position;
  Vec3 direction = Vec3::Forward();
  Vec3 normal = Vec3::Up();
  float size = 1.0f;
  Color color = Color::White();
  double percent = 0.0;
};

/// How the curve runs between its points.
enum class SplineType : int32_t {
  /// Straight segments from point to point.
  Linear = 0,
  /// A smooth curve through every point (uniform Catmull-Rom).
  CatmullRom = 1,
};

}  // namespace engine
