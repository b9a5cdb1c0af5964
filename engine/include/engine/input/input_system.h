#pragma once
// Samples every input source once per frame, in BeginFrame, and turns raw events into touch phases
// and button edges for the static Input API.
//
// A press and a release that arrive within the same frame are kept apart: the press shows this
// frame (Began / Down) and the release the next (Ended / Up), so a quick tap is never lost.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/engine.h"
#include "engine/input/input_source.h"
#include "engine/input/touch.h"

namespace engine {

class InputSystem : public EngineSystem {
 public:
  /// Sees every source's events as they are polled (a recorder); called once per source per frame.
  class Observer {
   public:
    virtual ~Observer() = default;
    virtual void OnPolled(size_t source, const InputEvents& events) = 0;
  };

  static constexpr int kMouseButtons = 3;

  InputSystem();
  ~InputSystem() override;
  InputSystem(const InputSystem&) = delete;

  /// The system the static Input API reads (the last one created and still alive).
  static InputSystem* Current();

  /// Sources are polled in the order they were added.
  template <typename T>
  T& AddSource(std::unique_ptr<T> source) {
    T& ref = *source;
    sources_.push_back(std::move(source));
    return ref;
  }

  void BeginFrame() override;

  /// One observer at a time; null removes it.
  void SetObserver(Observer* observer) { observer_ = observer; }
  /// Applies only `source`'s events (a played-back recording), so that the live mouse and touch
  /// screen do not reach the game; null applies every source again.
  void PollOnly(const InputSource* source) { only_ = source; }

  int TouchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& TouchAt(int index) const { return touches_[static_cast<size_t>(index)].touch; }
  Vec2 MousePosition() const { return mousePosition_; }
  bool MouseDown(int b) const { return ValidButton(b) && mouse_[static_cast<size_t>(b)].down; }
  bool MouseHeld(int b) const { return ValidButton(b) && mouse_[static_cast<size_t>(b)].held; }
  bool MouseUp(int b) const { return ValidButton(b) && mouse_[static_cast<size_t>(b)].up; }
  bool KeyDown(KeyCode k) const { return ValidKey(k) && keys_[Index(k)].down; }
  bool KeyHeld(KeyCode k) const { return ValidKey(k) && keys_[Index(k)].held; }
  bool KeyUp(KeyCode k) const { return ValidKey(k) && keys_[Index(k)].up; }
  /// Text typed this frame (UTF-8), while text input is on.
  std::string_view TypedText() const { return typed_; }
  /// Starts or stops text entry on every source.
  void SetTextInput(bool on);
  bool TextInputActive() const { return textInput_; }

 private:
  struct Button {
    bool down = false, held = false, up = false;
    bool releaseNextFrame = false;
  };
  struct TrackedTouch {
    Touch touch;
    PointerKind kind = PointerKind::Touch;
    int64_t rawId = 0;
    size_t source = 0;
    bool pendingEnd = false;
    bool pendingCancel = false;
  };

  static bool ValidButton(int b) { return b >= 0 && b < kMouseButtons; }
  static bool ValidKey(KeyCode k) { return k > KeyCode::None && k < KeyCode::Count; }
  static size_t Index(KeyCode k) { return static_cast<size_t>(k); }

  void AdvanceFrame();
  void Apply(const PointerEvent& e, size_t source);
  void Apply(const KeyEvent& e);
  TrackedTouch* Find(PointerKind kind, int64_t rawId, size_t source);
  void BeginTouch(PointerKind kind, int64_t rawId, size_t source, Vec2 position);
  void EndTouch(TrackedTouch& t, bool cancel, Vec2 position);
  int FreeFingerId() const;
  void Press(Button& b);
  void Release(Button& b);

  std::vector<std::unique_ptr<InputSource>> sources_;
  InputEvents events_;
  std::vector<TrackedTouch> touches_;  // oldest first
  std::array<Button, kMouseButtons> mouse_{};
  std::array<Button, static_cast<size_t>(KeyCode::Count)> keys_{};
  // Some button shows an edge (down or up) or holds a release for the next frame: only then has
  // AdvanceFrame anything to do with the buttons. Most frames no key or mouse button moves.
  bool buttonsSettling_ = false;
  Vec2 mousePosition_;
  std::string typed_;
  bool textInput_ = false;
  InputSystem* previous_ = nullptr;
  Observer* observer_ = nullptr;
  const InputSource* only_ = nullptr;
};

}  // namespace engine
