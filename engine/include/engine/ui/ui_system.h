#pragma once
// Routes the frame's touches to the canvases before any game code reads them: a touch that begins
// on a raycast-blocking element belongs to the UI for its whole life (the game's touch handling
// asks TouchTakenByUi and ignores it); other touches go on to the game. Presses, drags, releases
// and clicks are delivered here, at the start of the frame after input is sampled. A focused input
// field receives the frame's typed text and its editing keys.
//
// The platform set-up adds it after the input system; layout and hit testing need no renderer.

#include <array>

#include "engine/app/engine.h"
#include "engine/ui/behaviour.h"

namespace engine::ui {

class Canvas;
class Element;
class InputField;

class UiSystem : public EngineSystem {
 public:
  static constexpr int kMaxFingers = 16;

  UiSystem();
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;

  /// The system in use (the last created and still alive), or null.
  static UiSystem* Current();
  /// Whether the touch with this finger id began on the UI (false with no UI system).
  static bool TouchTakenByUi(int fingerId);

  void BeginFrame() override;

  /// Gives the keyboard to `field` (null: to nobody), ending the previous field's editing.
  void Focus(InputField* field);
  InputField* Focused() const { return focused_; }
  /// An element is going away: forget presses and focus that point into it.
  void Forget(const Element& element);

  /// Where a press would land: the topmost raycast target of all canvases, or null.
  static Element* Raycast(Vec2 screen);

 private:
  struct Finger {
    bool down = false;
    bool taken = false;
    bool dragging = false;
    Element* hit = nullptr;       // what the press landed on
    Element* pressTarget = nullptr;
    Element* dragTarget = nullptr;
    PointerData data;
  };
  void Began(Finger& f, int id, Vec2 position);
  void Moved(Finger& f, Vec2 position);
  void Ended(Finger& f, Vec2 position);
  void FeedKeyboard();

  std::array<Finger, kMaxFingers> fingers_{};
  InputField* focused_ = nullptr;
  UiSystem* previous_ = nullptr;
};

}  // namespace engine::ui
