#pragma once
// Runs actions on the raw pointer events of an element (down, up, click) whatever the groups'
// interactable flags say; only blocks-raycasts decides whether presses reach it.

#include <functional>
#include <vector>

#include "engine/ui/behaviour.h"

namespace engine::ui {

enum class EventTriggerType { PointerDown, PointerUp, PointerClick };

class EventTrigger : public UiBehaviour {
 public:
  void AddListener(EventTriggerType type, std::function<void(const PointerData&)> action);
  void RemoveAllListeners();

  bool HandlesPress() const override { return true; }
  void OnPointerDown(const PointerData& e) override { Run(EventTriggerType::PointerDown, e); }
  void OnPointerUp(const PointerData& e) override { Run(EventTriggerType::PointerUp, e); }
  void OnPointerClick(const PointerData& e) override { Run(EventTriggerType::PointerClick, e); }

 private:
  void Run(EventTriggerType type, const PointerData& e);
  struct Entry {
    EventTriggerType type;
    std::function<void(const PointerData&)> action;
  };
  std::vector<Entry> entries_;
};

}  // namespace engine::ui
