/*
 * Plays back a prepared script of pointer, key and text events as an input source. The builder
 * methods append steps and return the object, so that calls chain, and Poll emits each step once,
 * when its frame or time has come. Steps due in the same poll go out in the order they were added,
 * not sorted by time, so a press must be added before its release.
 */
#include "engine/input/scripted_input.h"

#include <algorithm>

#include "engine/time/time.h"

namespace engine {

ScriptedInput& ScriptedInput::AddPointer(At when, PointerEvent::Type type, PointerKind kind, int64_t id, Vec2 pos) {
  PointerEvent e;
  e.type = type;
  e.kind = kind;
  e.id = id;
  e.position = pos;
  steps_.push_back(Step{when, false, e, {}, false});
  return *this;
}

ScriptedInput& ScriptedInput::Press(At when, Vec2 position, int finger) {
  return AddPointer(when, PointerEvent::Type::Down, PointerKind::Touch, finger, position);
}
ScriptedInput& ScriptedInput::Move(At when, Vec2 position, int finger) {
  return AddPointer(when, PointerEvent::Type::Move, PointerKind::Touch, finger, position);
}
ScriptedInput& ScriptedInput::Release(At when, int finger) {
  // The release keeps the finger where it was: the position is filled in when the step fires.
  steps_.push_back(Step{when, false, PointerEvent{PointerEvent::Type::Up, PointerKind::Touch, finger, {}}, {}, false});
  return *this;
}
ScriptedInput& ScriptedInput::Hold(At from, At to, Vec2 position, int finger) {
  Press(from, position, finger);
  return Release(to, finger);
}
// Both steps fall due in the same poll, press first. InputSystem then shows the touch for one
// frame and ends it in the next.
ScriptedInput& ScriptedInput::Tap(At when, Vec2 position, int finger) {
  Press(when, position, finger);
  return Release(when, finger);
}
ScriptedInput& ScriptedInput::MouseDown(At when, Vec2 position, int button) {
  return AddPointer(when, PointerEvent::Type::Down, PointerKind::Mouse, button, position);
}
ScriptedInput& ScriptedInput::MouseUp(At when, Vec2 position, int button) {
  return AddPointer(when, PointerEvent::Type::Up, PointerKind::Mouse, button, position);
}
ScriptedInput& ScriptedInput::KeyDown(At when, KeyCode key) {
  steps_.push_back(Step{when, true, {}, KeyEvent{key, true}, false});
  return *this;
}
ScriptedInput& ScriptedInput::KeyUp(At when, KeyCode key) {
  steps_.push_back(Step{when, true, {}, KeyEvent{key, false}, false});
  return *this;
}

ScriptedInput& ScriptedInput::Type(At when, std::string text) {
  typed_.push_back(Typed{when, std::move(text), false});
  return *this;
}

// Counts text as well as steps, so zero means that the whole script has been played.
size_t ScriptedInput::PendingSteps() const {
  return static_cast<size_t>(std::count_if(steps_.begin(), steps_.end(), [](const Step& s) { return !s.fired; }) +
                             std::count_if(typed_.begin(), typed_.end(), [](const Typed& t) { return !t.fired; }));
}

void ScriptedInput::Poll(InputEvents& out) {
  const double frame = static_cast<double>(Time::FrameCount());
  // Half a microsecond of slack: stepped frame times add up with rounding error.
  const double now = static_cast<double>(Time::UnscaledTime()) + 5e-7;
  for (Step& s : steps_) {
    if (s.fired) continue;
    // A step whose moment was passed over still fires: one set for frame 10 goes out at frame 12
    // if that is the next poll.
    bool due = s.when.byTime ? s.when.value <= now : s.when.value <= frame;
    if (!due) continue;
    // Steps are marked rather than erased, because a later release looks through the fired ones
    // for its finger's position.
    s.fired = true;
    if (s.isKey) {
      out.keys.push_back(s.key);
      continue;
    }
    // The last match in the list wins, including steps fired earlier in this poll: after a press
    // at (1, 1) and a move to (5, 5) the release lands at (5, 5). With no match the position keeps
    // its initial value.
    if (s.pointer.type == PointerEvent::Type::Up && s.pointer.kind == PointerKind::Touch) {
      // A release lands where the finger last was.
      for (const Step& p : steps_)
        if (p.fired && !p.isKey && p.pointer.kind == PointerKind::Touch && p.pointer.id == s.pointer.id &&
            p.pointer.type != PointerEvent::Type::Up && &p != &s)
          s.pointer.position = p.pointer.position;
    }
    out.pointers.push_back(s.pointer);
  }
  for (Typed& t : typed_) {
    // The same due rule as for the steps above.
    if (t.fired || !(t.when.byTime ? t.when.value <= now : t.when.value <= frame)) continue;
    t.fired = true;
    // Appended, so that several texts due together arrive joined in the order they were added.
    out.text += t.text;
  }
}

}  // namespace engine
