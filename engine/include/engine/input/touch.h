#pragma once
// One finger on the screen, as game code reads it for the current frame.

#include "engine/core/math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  /// Stable for the life of the touch: the lowest id not held by another touch when it began.
  int fingerId = 0;
  /// Screen position in pixels, origin at the bottom-left corner, y up.
  Vec2 position;
  /// Movement since the previous frame (zero on the frame it began).
  Vec2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

}  // namespace engine
