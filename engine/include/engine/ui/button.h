#pragma once
// A pressable control: onClick runs when a press that began on it ends on it.

#include "engine/ui/listeners.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

class Button : public Selectable {
 public:
  Listeners<> onClick;
  void OnPointerClick(const PointerData&) override;
};

}  // namespace engine::ui
