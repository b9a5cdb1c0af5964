/*
 * Merges the events of several input sources into one state per frame of touches, mouse buttons,
 * keys and typed text. BeginFrame first expires the last frame's edges, then polls the sources in
 * order and applies what they report. A press and release arriving in the same frame are spread
 * over two, so that code looking once a frame sees both. The left mouse button also drives a
 * touch. The static Input functions read the system constructed last, and destroying that one
 * makes its predecessor current again.
 */
#include "engine/input/input_system.h"

#include <algorithm>

#include "engine/input/input.h"

namespace engine {
namespace {
InputSystem* g_current = nullptr;
// Cannot clash with a finger whose raw id is 0, because Find compares the pointer kind as well.
constexpr int64_t kMouseTouchId = 0;
constexpr size_t kMaxTouches = 16;
}  // namespace

InputSystem::InputSystem() : previous_(g_current) {
  events_.pointers.reserve(64);
  events_.keys.reserve(32);
  // The list never outgrows this, since BeginTouch refuses touches beyond kMaxTouches.
  touches_.reserve(kMaxTouches);
  events_.text.reserve(64);
  typed_.reserve(64);
  g_current = this;
}

InputSystem::~InputSystem() {
  if (g_current == this) g_current = previous_;
}

InputSystem* InputSystem::Current() { return g_current; }

void InputSystem::BeginFrame() {
  // Has to come before the polling, or it would wipe out the edges that this frame's events set.
  AdvanceFrame();
  for (size_t s = 0; s < sources_.size(); ++s) {
    // One buffer serves all sources in turn, so the previous source's events must go first, or
    // they would be applied twice.
    events_.Clear();
    sources_[s]->Poll(events_);
    // A muted source is still drained, so that its queue does not grow while it is ignored.
    if (only_ && sources_[s].get() != only_) continue;
    // The observer sees events before they are applied, and none from a muted source.
    if (observer_) observer_->OnPolled(s, events_);
    for (const PointerEvent& e : events_.pointers) Apply(e, s);
    for (const KeyEvent& e : events_.keys) Apply(e);
    if (textInput_) typed_ += events_.text;
  }
}

void InputSystem::SetTextInput(bool on) {
  if (on == textInput_) return;
  textInput_ = on;
  for (auto& s : sources_) s->SetTextInput(on);
}

// Last frame's edges expire; touches that ended are dropped; releases held back from last frame
// land now.
void InputSystem::AdvanceFrame() {
  typed_.clear();
  std::erase_if(touches_, [](const TrackedTouch& t) {
    return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
  });
  for (TrackedTouch& t : touches_) {
    t.touch.deltaPosition = {};
    t.touch.phase = TouchPhase::Stationary;
    // An end held back by EndTouch becomes visible here, and the touch is erased at the start of
    // the following frame.
    if (t.pendingEnd) t.touch.phase = t.pendingCancel ? TouchPhase::Canceled : TouchPhase::Ended;
  }
  // Skips the walk over all buttons while no edge is waiting to expire; Press and Release set the
  // flag.
  if (!buttonsSettling_) return;
  bool edges = false;
  auto advance = [&edges](Button& b) {
    b.down = false;
    b.up = false;
    if (b.releaseNextFrame) {
      b.releaseNextFrame = false;
      b.held = false;
      b.up = true;
      // The `up` just set needs one more pass to be cleared, so the flag stays on for another
      // frame.
      edges = true;
    }
  };
  for (Button& b : mouse_) advance(b);
  for (Button& b : keys_) advance(b);
  buttonsSettling_ = edges;
}

void InputSystem::Press(Button& b) {
  // Repeated downs of a held button make no new edge. This includes a second press in a frame
  // whose release is still held back.
  if (b.held) return;
  buttonsSettling_ = true;
  b.down = true;
  b.held = true;
  b.releaseNextFrame = false;
}

// A button pressed and released within frame 5 reads as down and held in frame 5, then as up and
// no longer held in frame 6.
void InputSystem::Release(Button& b) {
  if (!b.held) return;
  buttonsSettling_ = true;
  if (b.down) {
    b.releaseNextFrame = true;  // pressed this very frame: show the release next frame
    return;
  }
  b.held = false;
  b.up = true;
}

void InputSystem::Apply(const PointerEvent& e, size_t source) {
  using Type = PointerEvent::Type;
  if (e.kind == PointerKind::Mouse) {
    mousePosition_ = e.position;
    bool left = e.id == 0;
    // For mouse events the id is the button number, with 0 for the left one.
    if (e.type == Type::Down && ValidButton(static_cast<int>(e.id))) {
      Press(mouse_[static_cast<size_t>(e.id)]);
      if (left && !Find(PointerKind::Mouse, kMouseTouchId, source))
        BeginTouch(PointerKind::Mouse, kMouseTouchId, source, e.position);
      return;
    }
    if ((e.type == Type::Up || e.type == Type::Cancel) && ValidButton(static_cast<int>(e.id))) {
      Release(mouse_[static_cast<size_t>(e.id)]);
      // Other buttons have no touch attached, so their release must not end the one held by the
      // left button.
      if (!left) return;
    }
    TrackedTouch* t = Find(PointerKind::Mouse, kMouseTouchId, source);
    if (!t) return;
    if (e.type == Type::Move) {
      // A touch keeps Began for its whole first frame. Movement in that frame changes its position
      // but adds no delta.
      if (t->touch.phase != TouchPhase::Began) {
        t->touch.deltaPosition += e.position - t->touch.position;
        t->touch.phase = TouchPhase::Moved;
      }
      t->touch.position = e.position;
    } else if (left) {
      EndTouch(*t, e.type == Type::Cancel, e.position);
    }
    return;
  }
  TrackedTouch* t = Find(PointerKind::Touch, e.id, source);
  switch (e.type) {
    case Type::Down:
      // A down for a finger that is still tracked is ignored, including one whose end waits for
      // the next frame.
      if (!t) BeginTouch(PointerKind::Touch, e.id, source, e.position);
      break;
    case Type::Move:
      // Once an end is waiting, later moves no longer shift the touch.
      if (t && !t->pendingEnd) {
        if (t->touch.phase != TouchPhase::Began) {
          t->touch.deltaPosition += e.position - t->touch.position;
          t->touch.phase = TouchPhase::Moved;
        }
        t->touch.position = e.position;
      }
      break;
    case Type::Up:
    case Type::Cancel:
      if (t) EndTouch(*t, e.type == Type::Cancel, e.position);
      break;
  }
}

void InputSystem::Apply(const KeyEvent& e) {
  if (!ValidKey(e.key)) return;
  if (e.down) {
    Press(keys_[Index(e.key)]);
  } else {
    Release(keys_[Index(e.key)]);
  }
}

// Ended touches stay listed until the next frame but are skipped, so a finger that returns within
// the frame gets a fresh entry. The source is compared because two sources may use the same raw
// ids.
InputSystem::TrackedTouch* InputSystem::Find(PointerKind kind, int64_t rawId, size_t source) {
  for (TrackedTouch& t : touches_)
    if (t.kind == kind && t.rawId == rawId && t.source == source && t.touch.phase != TouchPhase::Ended &&
        t.touch.phase != TouchPhase::Canceled)
      return &t;
  return nullptr;
}

void InputSystem::BeginTouch(PointerKind kind, int64_t rawId, size_t source, Vec2 position) {
  if (touches_.size() >= kMaxTouches) return;  // more fingers than any screen reports: ignored
  TrackedTouch t;
  t.kind = kind;
  t.rawId = rawId;
  t.source = source;
  t.touch.fingerId = FreeFingerId();
  t.touch.position = position;
  t.touch.phase = TouchPhase::Began;
  touches_.push_back(t);
}

void InputSystem::EndTouch(TrackedTouch& t, bool cancel, Vec2 position) {
  if (t.touch.phase == TouchPhase::Began) {
    // Began this frame: keep it visible for one frame, end it on the next.
    t.pendingEnd = true;
    t.pendingCancel = cancel;
    return;
  }
  if (t.pendingEnd) return;
  t.touch.deltaPosition += position - t.touch.position;
  t.touch.position = position;
  t.touch.phase = cancel ? TouchPhase::Canceled : TouchPhase::Ended;
}

// Returns the lowest free number: with fingers 0 and 2 down it gives 1. An ended touch frees its
// number at once. The loop finishes because touches_ is finite.
int InputSystem::FreeFingerId() const {
  for (int id = 0;; ++id) {
    bool used = std::any_of(touches_.begin(), touches_.end(), [&](const TrackedTouch& t) {
      return t.touch.fingerId == id && t.touch.phase != TouchPhase::Ended && t.touch.phase != TouchPhase::Canceled;
    });
    if (!used) return id;
  }
}

// The static API reads whichever system is current; without one nothing is pressed.
int Input::TouchCount() { return g_current ? g_current->TouchCount() : 0; }
Touch Input::GetTouch(int index) {
  // A bad index yields a default Touch, so callers need not check TouchCount first.
  if (!g_current || index < 0 || index >= g_current->TouchCount()) return {};
  return g_current->TouchAt(index);
}
Vec2 Input::MousePosition() { return g_current ? g_current->MousePosition() : Vec2{}; }
bool Input::GetMouseButtonDown(int b) { return g_current && g_current->MouseDown(b); }
bool Input::GetMouseButton(int b) { return g_current && g_current->MouseHeld(b); }
bool Input::GetMouseButtonUp(int b) { return g_current && g_current->MouseUp(b); }
bool Input::GetKeyDown(KeyCode k) { return g_current && g_current->KeyDown(k); }
bool Input::GetKey(KeyCode k) { return g_current && g_current->KeyHeld(k); }
bool Input::GetKeyUp(KeyCode k) { return g_current && g_current->KeyUp(k); }

}  // namespace engine
