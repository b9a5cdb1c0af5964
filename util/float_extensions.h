#pragma once
// Float comparisons against the engine's epsilon, the smallest positive float. That tolerance is
// below any representable non-zero difference, so these are in effect exact comparisons that read
// the way the game's rules are written.

#include <cmath>

#include "engine/core/math.h"

namespace ToolScripts::Extentions {

class FloatExtensions {
 public:
  /// |a - b| < epsilon.
  static bool EqualTo(float a, float b) { return std::fabs(a - b) < engine::kEpsilon; }
  /// a - b > epsilon.
  static bool GreaterThan(float a, float b) { return a - b > engine::kEpsilon; }
  /// a - b < epsilon: true also when the two are equal.
  static bool LessThan(float a, float b) { return a - b < engine::kEpsilon; }
};

}  // namespace ToolScripts::Extentions
