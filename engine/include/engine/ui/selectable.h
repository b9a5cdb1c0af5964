#pragma once
// The shared look of controls: the element's graphic is tinted with the normal, pressed or
// disabled colour. A control takes presses only while it and every canvas group above it are
// interactable.

#include "engine/core/math.h"
#include "engine/ui/behaviour.h"

namespace engine::ui {

struct ColorBlock {
  Color normal = Color::White();
  Color pressed = Color::FromBytes(200, 200, 200);
  Color disabled = Color::FromBytes(200, 200, 200, 128);
};

class Selectable : public UiBehaviour {
 public:
  bool IsInteractable() const;
  bool InteractableSelf() const { return interactable_; }
  void SetInteractable(bool interactable);
  const ColorBlock& Colors() const { return colors_; }
  void SetColors(const ColorBlock& colors);
  bool IsPressed() const { return pressed_; }

  bool HandlesPress() const override { return true; }
  void OnPointerDown(const PointerData&) override;
  void OnPointerUp(const PointerData&) override;

 protected:
  void OnAttached() override { ApplyLook(); }
  void ApplyLook();

 private:
  ColorBlock colors_;
  bool interactable_ = true;
  bool pressed_ = false;
};

}  // namespace engine::ui
