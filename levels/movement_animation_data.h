#pragma once
// One entry of a stage's movement table: how racers move on a run of track segments.
// Segment i is the stretch between track points i and i + 1.

#include <cstdint>

#include "levels/move_type.h"

struct MovementAnimationData {
  struct Range {
    int32_t x = 0;  // first segment (inclusive)
    int32_t y = 0;  // end segment (exclusive)
  };
  Range animationRange;
  MoveType moveType = MoveType::run;
  float speedFactor = 1.0f;

  bool Contains(int segment) const { return animationRange.x <= segment && segment < animationRange.y; }
};
