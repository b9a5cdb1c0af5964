#pragma once
// One frame of a racer's movement along its stage, handed to the animation switcher.

#include "engine/core/math.h"
#include "levels/move_type.h"

struct MovementData {
  /// Displacement of the racer for this frame, world units.
  engine::Vec3 MoveDistance;
  /// Facing while moving: unit length when taken from the track, otherwise the stage's
  /// movementDirection as it stands.
  engine::Vec3 MoveDirection;
  /// Kind of movement at the racer's new position.
  ::MoveType MoveType = ::MoveType::run;
};
