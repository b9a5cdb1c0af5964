#pragma once
// Race camera settings of a stage.

#include "engine/core/math.h"

struct CameraData {
  /// Camera position relative to the followed racer, in the stage's frame.
  engine::Vec3 positionOffset{0, 2, -3};
  /// Camera rotation relative to the stage: 30 degrees down about the right axis by default.
  engine::Quat rotationOffset = engine::Quat::Euler(30, 0, 0);
  /// Vertical field of view in degrees.
  float fov = 65.0f;

  static CameraData Defaults() { return {}; }
};
