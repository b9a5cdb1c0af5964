// The controls: the shared pressed/disabled look, button, toggle, slider, input field and the
// pointer-event trigger.
#include <algorithm>
#include <cmath>

#include "engine/ui/button.h"
#include "engine/ui/element.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

// Turns pointer and typing events into control state and pushes that state into graphics, child
// elements and listeners. Selectable holds the interactable and pressed flags and repaints the
// owner's graphic through ApplyLook; button, toggle, slider and field ask IsInteractable before
// acting, which also fails when a canvas group on the owner or above it forbids input. Toggle and
// slider store a new value first, then refresh the visuals, then call listeners. The input field
// takes typing only while focused and mirrors its text, plus a caret, into a text component.
bool Selectable::IsInteractable() const { return interactable_ && Owner().Interactable(); }

void Selectable::SetInteractable(bool interactable) {
  interactable_ = interactable;
  if (!interactable) pressed_ = false;
  ApplyLook();
}

void Selectable::SetColors(const ColorBlock& colors) {
  colors_ = colors;
  ApplyLook();
}

void Selectable::ApplyLook() {
  Graphic* g = Owner().GetGraphic();
  if (!g) return;
  // Disabled wins over pressed. Only the control's own flag counts here, so a canvas group that
  // blocks input does not change the colour.
  g->SetColor(!interactable_ ? colors_.disabled : pressed_ ? colors_.pressed : colors_.normal);
}

void Selectable::OnPointerDown(const PointerData&) {
  if (!IsInteractable()) return;
  pressed_ = true;
  ApplyLook();
}

void Selectable::OnPointerUp(const PointerData&) {
  // Runs without asking IsInteractable: if a group starts blocking input between press and
  // release, the pressed look must still end.
  pressed_ = false;
  ApplyLook();
}

void Button::OnPointerClick(const PointerData&) {
  if (IsInteractable()) onClick.Invoke();
}

void Toggle::SetIsOn(bool on, bool notify) {
  if (on == isOn_) return;
  isOn_ = on;
  Show();
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::SetGraphic(Element* checkmark) {
  checkmark_ = checkmark;
  Show();
}

void Toggle::Show() {
  if (checkmark_) checkmark_->SetActive(isOn_);
}

void Toggle::OnPointerClick(const PointerData&) {
  if (IsInteractable()) SetIsOn(!isOn_);
}

void Slider::SetRange(float min, float max, bool wholeNumbers) {
  min_ = std::min(min, max);
  max_ = std::max(min, max);
  whole_ = wholeNumbers;
  // The stored value is refitted silently. The visuals need their own update because an unchanged
  // value can still move: 5 sits at 0.5 in 0..10 but at 0.25 in 0..20.
  SetValue(value_, false);
  UpdateVisuals();
}

void Slider::SetValue(float value, bool notify) {
  value = std::clamp(value, min_, max_);
  if (whole_) value = std::round(value);
  // Compared after clamping and rounding, so with whole numbers a drag from 2.1 to 2.4 stays at 2
  // and calls no listener.
  if (value == value_) return;
  value_ = value;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

float Slider::NormalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

void Slider::SetDirection(SliderDirection direction) {
  direction_ = direction;
  UpdateVisuals();
}
void Slider::SetFillRect(Element* fill) {
  fill_ = fill;
  UpdateVisuals();
}
void Slider::SetHandleRect(Element* handle) {
  handle_ = handle;
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  float t = NormalizedValue();
  bool horizontal = direction_ == SliderDirection::LeftToRight;
  if (fill_) fill_->SetAnchors({0, 0}, horizontal ? Vec2{t, 1} : Vec2{1, t});
  if (handle_) {
    Vec2 a = horizontal ? Vec2{t, 0} : Vec2{0, t};
    Vec2 b = horizontal ? Vec2{t, 1} : Vec2{1, t};
    handle_->SetAnchors(a, b);
  }
}

void Slider::SetFromPointer(Vec2 screen) {
  Rect r = Owner().ScreenRect();
  bool horizontal = direction_ == SliderDirection::LeftToRight;
  float span = horizontal ? r.width : r.height;
  if (span <= 0) return;
  // A pointer beyond either end counts as that end. With x = 100, width = 200 and a range of
  // 0..10, a pointer at 150 gives t = 0.25 and the value 2.5.
  float t = std::clamp(((horizontal ? screen.x - r.x : screen.y - r.y)) / span, 0.0f, 1.0f);
  SetValue(min_ + (max_ - min_) * t);
}

void Slider::OnPointerDown(const PointerData& e) {
  Selectable::OnPointerDown(e);
  if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerData& e) {
  if (IsInteractable()) SetFromPointer(e.position);
}

namespace {
size_t CodepointCount(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    NextCodepoint(s, i);
    ++n;
  }
  return n;
}
}  // namespace

void InputField::SetText(std::string_view text) {
  text_.assign(text);
  if (limit_ > 0) {
    size_t i = 0, n = 0;
    // The limit counts code points, while i counts bytes, so the cut never splits a character:
    // "añbc" with limit 3 is cut at byte 4, leaving "añb". A limit of 0 means no limit.
    while (i < text_.size() && n < static_cast<size_t>(limit_)) {
      NextCodepoint(text_, i);
      ++n;
    }
    text_.resize(i);
  }
  Show();
}

void InputField::SetCharacterLimit(int limit) {
  limit_ = std::max(0, limit);
  // Runs the present text through the new limit. The copy keeps the view from pointing into the
  // string being assigned.
  SetText(std::string(text_));
}
void InputField::SetTextComponent(Text* text) {
  textComponent_ = text;
  Show();
}
void InputField::SetPlaceholder(Text* placeholder) {
  placeholder_ = placeholder;
  Show();
}

// While editing, a caret follows the text; the placeholder shows only for an empty, idle field.
void InputField::Show() {
  if (textComponent_) {
    if (focused_) {
      std::string shown = text_;
      shown += '|';
      textComponent_->SetText(shown);
    } else {
      textComponent_->SetText(text_);
    }
  }
  if (placeholder_) placeholder_->Owner().SetActive(text_.empty() && !focused_);
}

void InputField::AppendTyped(std::string_view utf8) {
  if (!focused_ || utf8.empty()) return;
  std::string next = text_;
  for (size_t i = 0; i < utf8.size();) {
    size_t start = i;
    uint32_t cp = NextCodepoint(utf8, i);
    if (cp < 0x20 || cp == 0x7F) continue;  // one line: no control characters
    // At the limit the rest of the input is dropped, but what already fitted is kept and reported
    // once below.
    if (limit_ > 0 && CodepointCount(next) >= static_cast<size_t>(limit_)) break;
    next.append(utf8.substr(start, i - start));
  }
  if (next == text_) return;
  text_ = std::move(next);
  Show();
  onValueChanged.Invoke(text_);
}

void InputField::Backspace() {
  if (!focused_ || text_.empty()) return;
  // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte: "né" is 6E C3 A9, so end
  // moves from 2 to 1 and "n" remains.
  size_t end = text_.size() - 1;
  while (end > 0 && (static_cast<uint8_t>(text_[end]) & 0xC0) == 0x80) --end;
  text_.resize(end);
  Show();
  onValueChanged.Invoke(text_);
}

void InputField::EndEdit() {
  if (!focused_) return;
  // Cleared before anything else is called, so a nested EndEdit returns at the guard and onEndEdit
  // fires once.
  focused_ = false;
  if (UiSystem* ui = UiSystem::Current(); ui && ui->Focused() == this) ui->Focus(nullptr);
  Show();
  std::string text = text_;  // a listener may set the text
  onEndEdit.Invoke(text);
}

void InputField::OnPointerClick(const PointerData&) {
  if (!IsInteractable() || focused_) return;
  focused_ = true;
  if (UiSystem* ui = UiSystem::Current()) ui->Focus(this);
  Show();
}

void EventTrigger::AddListener(EventTriggerType type, std::function<void(const PointerData&)> action) {
  entries_.push_back({type, std::move(action)});
}
void EventTrigger::RemoveAllListeners() { entries_.clear(); }

void EventTrigger::Run(EventTriggerType type, const PointerData& e) {
  // Listeners added during the run wait for the next event; the second bound stops the loop if a
  // listener clears the list.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count && i < entries_.size(); ++i)
    if (entries_[i].type == type) {
      // Called through a copy, since the action may add or remove listeners and so move or destroy
      // the stored one.
      auto action = entries_[i].action;
      action(e);
    }
}

}  // namespace engine::ui
