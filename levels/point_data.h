#pragma once
// One sample of a ramp recording: where the test body was and what it was touching.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/math.h"

enum class PointState : int32_t { onGround = 0, onRamp = 1, onAir = 2, finished = 3 };

std::string_view PointStateName(PointState state);
std::optional<PointState> ParsePointState(std::string_view name);

struct PointData {
  PointData(engine::Vec3 point_, PointState state_) : point(point_), state(state_) {}

  /// Position in the local frame of the recording component.
  engine::Vec3 point;
  PointState state;
};
