/*
 * Turns touches and typed text into calls on UI behaviours. Each frame, BeginFrame updates the
 * canvas layouts, takes each touch through Began, Moved and Ended, and then feeds the keyboard to
 * the focused field. Per-finger state remembers which elements took the press and the drag.
 * Handlers may remove elements in the middle of this, so Forget has to run for an element that
 * goes away, to clear the pointers kept here.
 */
#include "engine/ui/ui_system.h"

#include "engine/input/input_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/element.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_view.h"

namespace engine::ui {
namespace {

UiSystem* g_current = nullptr;

// Walks up from the hit element, so a press on a label inside a button reaches the button.
Element* NearestHandling(Element* e, bool (UiBehaviour::*handles)() const) {
  for (; e; e = e->Parent())
    for (const auto& b : e->Behaviours())
      if (((*b).*handles)()) return e;
  return nullptr;
}

template <typename Fn>
void Send(Element* e, bool (UiBehaviour::*handles)() const, Fn fn) {
  if (!e) return;
  // A handler may remove behaviours or the element itself: walk by index and stop if it went.
  const size_t count = e->Behaviours().size();
  for (size_t i = 0; i < count && i < e->Behaviours().size(); ++i) {
    UiBehaviour& b = *e->Behaviours()[i];
    if ((b.*handles)()) fn(b);
  }
}

bool IsWithin(const Element* e, const Element* ancestor) {
  for (; e; e = e->Parent())
    if (e == ancestor) return true;
  return false;
}

}  // namespace

// Systems nest: the newest becomes current, and destroying it brings back the one before. They
// should therefore be destroyed in reverse order.
UiSystem::UiSystem() : previous_(g_current) { g_current = this; }
UiSystem::~UiSystem() {
  if (g_current == this) g_current = previous_;
}

UiSystem* UiSystem::Current() { return g_current; }

// Ended leaves the flag set, so a finger that started on the UI still counts as taken when it
// lifts, until its next press.
bool UiSystem::TouchTakenByUi(int fingerId) {
  if (!g_current || fingerId < 0 || fingerId >= kMaxFingers) return false;
  return g_current->fingers_[static_cast<size_t>(fingerId)].taken;
}

Element* UiSystem::Raycast(Vec2 screen) {
  const auto& canvases = Canvas::Sorted();
  // Goes backwards, so the last canvas in sorted order gets the first chance at the touch.
  for (size_t i = canvases.size(); i-- > 0;)
    if (Element* hit = canvases[i]->Raycast(screen)) return hit;
  return nullptr;
}

void UiSystem::BeginFrame() {
  // Done before any touch is handled, so hits are tested against up-to-date rectangles.
  for (Canvas* c : Canvas::Sorted()) c->UpdateLayout();
  InputSystem* input = InputSystem::Current();
  if (!input) return;
  for (int i = 0; i < input->TouchCount(); ++i) {
    const Touch& t = input->TouchAt(i);
    if (t.fingerId < 0 || t.fingerId >= kMaxFingers) continue;
    Finger& f = fingers_[static_cast<size_t>(t.fingerId)];
    switch (t.phase) {
      case TouchPhase::Began: Began(f, t.fingerId, t.position); break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        // A finger whose press was not seen here is ignored, and one that has not moved sends
        // nothing.
        if (f.down && !(t.position == f.data.position)) Moved(f, t.position);
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        if (f.down) Ended(f, t.position);
        break;
    }
  }
  FeedKeyboard();
}

void UiSystem::Began(Finger& f, int id, Vec2 position) {
  f = Finger{};
  f.down = true;
  f.data.fingerId = id;
  f.data.position = f.data.pressPosition = position;
  f.hit = Raycast(position);
  f.taken = f.hit != nullptr;
  // A press outside the focused field deselects it before the new target hears of the press; a
  // press on the field or its children keeps the focus.
  if (focused_ && !(f.hit && IsWithin(f.hit, &focused_->Owner()))) focused_->OnDeselect();
  if (!f.hit) return;
  f.pressTarget = NearestHandling(f.hit, &UiBehaviour::HandlesPress);
  f.dragTarget = NearestHandling(f.hit, &UiBehaviour::HandlesDrag);
  Send(f.pressTarget, &UiBehaviour::HandlesPress, [&](UiBehaviour& b) { b.OnPointerDown(f.data); });
}

void UiSystem::Moved(Finger& f, Vec2 position) {
  f.data.delta = position - f.data.position;
  f.data.position = position;
  if (!f.dragTarget) return;
  if (!f.dragging) {
    // A control that drags itself (a slider) follows at once; a scroll view above a button waits
    // until the finger has clearly moved, and then takes the press away from the button.
    bool own = f.dragTarget == f.pressTarget;
    // Measured from where the press began, so slow movement adds up over several frames.
    if (!own && (position - f.data.pressPosition).Length() < ScrollView::kDragThreshold) return;
    f.dragging = true;
    if (!own && f.pressTarget) {
      // The pressed element is released, but clearing pressTarget means it gets no click when the
      // finger lifts.
      Send(f.pressTarget, &UiBehaviour::HandlesPress, [&](UiBehaviour& b) { b.OnPointerUp(f.data); });
      f.pressTarget = nullptr;
    }
    Send(f.dragTarget, &UiBehaviour::HandlesDrag, [&](UiBehaviour& b) { b.OnBeginDrag(f.data); });
  }
  // Carries only the latest movement; the distance covered before the threshold is not made up.
  Send(f.dragTarget, &UiBehaviour::HandlesDrag, [&](UiBehaviour& b) { b.OnDrag(f.data); });
}

void UiSystem::Ended(Finger& f, Vec2 position) {
  f.data.delta = position - f.data.position;
  f.data.position = position;
  f.down = false;
  Element* press = f.pressTarget;
  Send(press, &UiBehaviour::HandlesPress, [&](UiBehaviour& b) { b.OnPointerUp(f.data); });
  // The up handler may have removed the element (Forget clears pressTarget then).
  if (press && f.pressTarget == press) {
    // Tested again at the release point: a click needs the finger to lift over the pressed element
    // or something inside it.
    Element* over = Raycast(position);
    if (over && IsWithin(over, press))
      Send(press, &UiBehaviour::HandlesPress, [&](UiBehaviour& b) { b.OnPointerClick(f.data); });
  }
  if (f.dragging && f.dragTarget)
    Send(f.dragTarget, &UiBehaviour::HandlesDrag, [&](UiBehaviour& b) { b.OnEndDrag(f.data); });
  f.pressTarget = f.dragTarget = f.hit = nullptr;
  f.dragging = false;
}

void UiSystem::FeedKeyboard() {
  InputSystem* input = InputSystem::Current();
  if (!focused_ || !input) return;
  InputField* field = focused_;
  field->AppendTyped(input->TypedText());
  // The focus is checked again before each step, because the step before may have ended the edit
  // or moved the focus.
  if (focused_ == field && input->KeyDown(KeyCode::Backspace)) field->Backspace();
  if (focused_ == field && (input->KeyDown(KeyCode::Return) || input->KeyDown(KeyCode::Escape))) field->EndEdit();
}

void UiSystem::Focus(InputField* field) {
  if (focused_ == field) return;
  InputField* old = focused_;
  // Changed before the old field's EndEdit runs, so anything called from there already sees the
  // new focus. The text input state below is taken from focused_, not field, in case that call
  // changed it again.
  focused_ = field;
  if (old) old->EndEdit();
  if (InputSystem* input = InputSystem::Current()) input->SetTextInput(focused_ != nullptr);
}

void UiSystem::Forget(const Element& element) {
  // Fingers are matched against this exact element, so a removed child needs its own call. taken
  // stays set, and the touch still belongs to the UI.
  for (Finger& f : fingers_) {
    if (f.hit == &element) f.hit = nullptr;
    if (f.pressTarget == &element) f.pressTarget = nullptr;
    if (f.dragTarget == &element) f.dragTarget = nullptr;
  }
  // Removing an ancestor of the focused field also drops the focus. The field gets no EndEdit
  // here; only text input is switched off.
  if (focused_ && IsWithin(&focused_->Owner(), &element)) {
    focused_ = nullptr;
    if (InputSystem* input = InputSystem::Current()) input->SetTextInput(false);
  }
}

}  // namespace engine::ui
