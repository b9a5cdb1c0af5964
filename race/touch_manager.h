#pragma once
// Turns the device's first touch (the mouse's left button counts as one) into three events,
// unless that touch began on the user interface (which then keeps it),
// at most one per frame: began, held (moved or stationary) and ended. A finger held still
// raises onTouchMoved every frame; a release raises onTouchEnded once; the first frame of a
// touch leaves the deltas as they were.

#include "engine/core/event.h"
#include "engine/scene/component.h"
#include "race/touch_input.h"

namespace engine {
class Camera;
}

namespace ToolScripts {

using TouchEvent = engine::Event<TouchInput>;

class TouchManager : public engine::Component {
 public:
  static inline engine::Ref<TouchManager> Instance;

  TouchEvent onTouchBegan, onTouchMoved, onTouchEnded;
  /// Converts screen to world positions; without one, world positions are the screen's.
  engine::Ref<engine::Camera> touchEventCamera;

  const TouchInput& Touch() const { return _touch; }
  /// True while Update raises an event for the device's touch (a driver may raise them too).
  bool RaisingFromDevice() const { return _raisingFromDevice; }

  /// Claims Instance, or destroys its own object when another manager holds it.
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  engine::Vec2 ToWorld(engine::Vec2 screen) const;

  TouchInput _touch;
  bool _raisingFromDevice = false;
};

}  // namespace ToolScripts
