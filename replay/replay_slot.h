#pragma once
// A place in the frame's update order. The race executable puts one before and one after the
// drivers (autoplay, held run) when it records, and one where the drivers were when it replays,
// so that the touches a driver raised reach the racers at the same point of the frame again.

#include <functional>
#include <utility>

#include "engine/scene/component.h"

namespace replay {

class ReplaySlot : public engine::Component {
 public:
  explicit ReplaySlot(std::function<void()> onUpdate) : onUpdate_(std::move(onUpdate)) {}
  void Update() override {
    if (onUpdate_) onUpdate_();
  }

 private:
  std::function<void()> onUpdate_;
};

}  // namespace replay
