#pragma once
// The state of the tracked touch, copied to every touch listener.

#include "engine/core/math.h"

namespace ToolScripts {

struct TouchInput {
  enum class TouchPhase { Started = 0, Moved = 1, Ended = 2, NotActive = 3 };

  /// World (x, y) where the touch began, through the touch camera.
  engine::Vec2 FirstWorldPosition;
  engine::Vec2 WorldPosition;
  /// Screen pixels where the touch began.
  engine::Vec2 FirstScreenPosition;
  engine::Vec2 ScreenPosition;
  /// Movement since the previous held frame.
  engine::Vec2 DeltaScreenPosition;
  engine::Vec2 DeltaWorldPosition;
  TouchPhase Phase = TouchPhase::NotActive;
};

}  // namespace ToolScripts
