/*
 * Folds the first touch into one TouchInput that lives across frames, then hands it to the
 * listeners of the event that matches its phase. Awake and OnDestroy tie the manager to the shared
 * Instance, and Update does the per-frame work. Since the record persists, a frame without a
 * usable touch changes its phase alone and leaves the last positions readable.
 */
#include "race/touch_manager.h"

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui_system.h"
#include "util/single_instance.h"

namespace ToolScripts {

using Phase = TouchInput::TouchPhase;

void TouchManager::Awake() {
  ClaimSingleInstance(Instance, *this);
}

void TouchManager::OnDestroy() {
  ReleaseSingleInstance(Instance, *this);
}

engine::Vec2 TouchManager::ToWorld(engine::Vec2 screen) const {
  engine::Camera* camera = touchEventCamera.Get();
  if (!camera) return screen;
  engine::Vec3 w = camera->ScreenToWorldPoint({screen.x, screen.y, 0.0f});
  return {w.x, w.y};
}

void TouchManager::Update() {
  if (engine::Input::TouchCount() == 0) {
    _touch.Phase = Phase::NotActive;
    return;
  }
  engine::Touch touch = engine::Input::GetTouch(0);
  // A touch that began on a control belongs to the user interface for its whole life.
  if (engine::ui::UiSystem::TouchTakenByUi(touch.fingerId)) {
    _touch.Phase = Phase::NotActive;
    return;
  }
  engine::Vec2 screen = touch.position;
  engine::Vec2 world = ToWorld(screen);
  switch (touch.phase) {
    case engine::TouchPhase::Began:
      _touch.Phase = Phase::Started;
      _touch.FirstScreenPosition = screen;
      _touch.FirstWorldPosition = world;
      _touch.ScreenPosition = screen;
      _touch.WorldPosition = world;
      break;
    case engine::TouchPhase::Moved:
    case engine::TouchPhase::Stationary:
      _touch.Phase = Phase::Moved;
      // Both deltas are taken before the positions are overwritten; swapped, they would be zero.
      // From x 100 to 130 the delta is 30.
      _touch.DeltaScreenPosition = screen - _touch.ScreenPosition;
      _touch.DeltaWorldPosition = world - _touch.WorldPosition;
      _touch.ScreenPosition = screen;
      _touch.WorldPosition = world;
      break;
    default:
      // The positions and deltas stay as the last frame that set them left them.
      _touch.Phase = Phase::Ended;
      break;
  }
  // Listeners run inside Invoke, so the flag is up just around these calls.
  _raisingFromDevice = true;
  switch (_touch.Phase) {
    case Phase::Started: onTouchBegan.Invoke(_touch); break;
    case Phase::Moved: onTouchMoved.Invoke(_touch); break;
    case Phase::Ended: onTouchEnded.Invoke(_touch); break;
    case Phase::NotActive: break;
  }
  _raisingFromDevice = false;
}

}  // namespace ToolScripts
