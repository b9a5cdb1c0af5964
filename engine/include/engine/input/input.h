#pragma once
// The game's view of input for the current frame. It reads the running InputSystem; with none,
// nothing is pressed. Values change only at the start of a frame.

#include "engine/core/math.h"
#include "engine/input/key_code.h"
#include "engine/input/touch.h"

namespace engine {

class Input {
 public:
  /// Touches of this frame, the mouse's left button counting as one; oldest first.
  static int TouchCount();
  /// Touch `index` in [0, TouchCount()); a default Touch for an index out of range.
  static Touch GetTouch(int index);

  /// Mouse position in screen pixels (origin bottom-left).
  static Vec2 MousePosition();
  /// Pressed during this frame / held / released during this frame. 0 left, 1 right, 2 middle.
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonUp(int button);

  static bool GetKeyDown(KeyCode key);
  static bool GetKey(KeyCode key);
  static bool GetKeyUp(KeyCode key);
};

}  // namespace engine
