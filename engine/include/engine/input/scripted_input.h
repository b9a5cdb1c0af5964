#pragma once
// An input source that plays a script: presses, moves, releases, holds and taps at given frames
// or times, for headless runs and tests. Frames are engine frame numbers (the first frame is 1);
// times are unscaled seconds since start. A step fires on the first frame that reaches it.
// Fingers are the script's own numbers; the input system hands out the touch's fingerId.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/input_source.h"

namespace engine {

class ScriptedInput : public InputSource {
 public:
  struct At {
    static At Frame(uint64_t frame) { return At(false, static_cast<double>(frame)); }
    static At Time(double seconds) { return At(true, seconds); }
    At Plus(double amount) const { return At(byTime, value + amount); }
    bool byTime;
    double value;

   private:
    At(bool t, double v) : byTime(t), value(v) {}
  };

  ScriptedInput& Press(At when, Vec2 position, int finger = 0);
  ScriptedInput& Move(At when, Vec2 position, int finger = 0);
  ScriptedInput& Release(At when, int finger = 0);
  /// Press at `from`, release at `to` (a held finger in between: Stationary frames).
  ScriptedInput& Hold(At from, At to, Vec2 position, int finger = 0);
  /// Press and release in the same frame: Began on that frame, Ended on the next.
  ScriptedInput& Tap(At when, Vec2 position, int finger = 0);

  ScriptedInput& MouseDown(At when, Vec2 position, int button = 0);
  ScriptedInput& MouseUp(At when, Vec2 position, int button = 0);
  ScriptedInput& KeyDown(At when, KeyCode key);
  ScriptedInput& KeyUp(At when, KeyCode key);
  /// Text typed at `when` (UTF-8); it reaches the game only while text input is on, as typing does.
  ScriptedInput& Type(At when, std::string text);

  /// Steps that have not fired yet.
  size_t PendingSteps() const;

  void Poll(InputEvents& out) override;

 private:
  struct Step {
    At when;
    bool isKey;
    PointerEvent pointer;
    KeyEvent key;
    bool fired;
  };
  ScriptedInput& AddPointer(At when, PointerEvent::Type type, PointerKind kind, int64_t id, Vec2 pos);
  std::vector<Step> steps_;
  struct Typed {
    At when;
    std::string text;
    bool fired;
  };
  std::vector<Typed> typed_;
};

}  // namespace engine
