#pragma once
// Colour distances for the tests that read captured screens.

#include <cmath>

#include "engine/core/math.h"

namespace testsupport {

/// Distance from c to the nearest colour on the line from a to b (RGB, 0..1).
inline float DistanceToBlend(engine::Color c, engine::Color a, engine::Color b) {
  float d[3] = {b.r - a.r, b.g - a.g, b.b - a.b}, p[3] = {c.r - a.r, c.g - a.g, c.b - a.b};
  float dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  float t = dd > 0 ? engine::Clamp01((p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / dd) : 0.0f;
  float e[3] = {p[0] - t * d[0], p[1] - t * d[1], p[2] - t * d[2]};
  return std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
}

inline float Distance(engine::Color a, engine::Color b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

}  // namespace testsupport
