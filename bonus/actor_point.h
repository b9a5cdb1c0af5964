#pragma once
// One slot of the bonus crowd's formation: a place in the driver's local space and whether a
// racer has been given it at the current gathering point.

#include "engine/core/math.h"

struct ActorPoint {
  enum class PointState { empty = 0, full = 1 };

  engine::Vec3 position;
  PointState state = PointState::empty;

  explicit ActorPoint(engine::Vec3 point) : position(point) {}
  ActorPoint(engine::Vec3 point, PointState pointState) : position(point), state(pointState) {}
};
