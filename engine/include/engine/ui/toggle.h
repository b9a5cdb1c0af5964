#pragma once
// An on/off control: a click flips it; the checkmark element is shown while it is on.

#include "engine/ui/listeners.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

class Toggle : public Selectable {
 public:
  Listeners<bool> onValueChanged;

  bool IsOn() const { return isOn_; }
  /// Raises onValueChanged when the value changes (and `notify`).
  void SetIsOn(bool on, bool notify = true);
  /// The element shown while on (usually a child with the checkmark image).
  void SetGraphic(Element* checkmark);

  void OnPointerClick(const PointerData&) override;

 private:
  void Show();
  bool isOn_ = false;
  Element* checkmark_ = nullptr;
};

}  // namespace engine::ui
