#pragma once
// Where raw input comes from: the window (mouse, touch screen, keyboard) or a script. Every source
// fills the same event buffer once per frame, so scripted runs take the same path as real ones.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/key_code.h"

namespace engine {

enum class PointerKind : uint8_t { Mouse, Touch };

struct PointerEvent {
  enum class Type : uint8_t { Down, Move, Up, Cancel };
  Type type = Type::Down;
  PointerKind kind = PointerKind::Touch;
  /// Mouse: the button (0 left, 1 right, 2 middle). Touch: the source's own finger number.
  int64_t id = 0;
  /// Screen pixels, origin bottom-left, y up.
  Vec2 position;
};

struct KeyEvent {
  KeyCode key = KeyCode::None;
  bool down = true;
};

/// One frame's raw events. Buffers keep their capacity from frame to frame.
struct InputEvents {
  std::vector<PointerEvent> pointers;
  std::vector<KeyEvent> keys;
  /// Text typed while text input is on, UTF-8, in arrival order.
  std::string text;
  void Clear() {
    pointers.clear();
    keys.clear();
    text.clear();
  }
};

class InputSource {
 public:
  virtual ~InputSource() = default;
  /// Appends the events that arrived since the last poll, in arrival order.
  virtual void Poll(InputEvents& out) = 0;
  /// Text entry starts or stops (a window raises the on-screen keyboard where there is one).
  virtual void SetTextInput(bool /*on*/) {}
};

}  // namespace engine
