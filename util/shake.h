#pragma once
// Random jitter of a scene object's local position around a rest position: the game camera on
// impacts, collapsing road parts while they tremble. About once per frame the object heads for a
// fresh random point on a sphere of radius `intensity` around its rest position.

#include <cstdint>

#include "engine/core/math.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "util/callbacks.h"

namespace ToolScripts {

class Shake : public engine::Component {
 public:
  Shake() = default;
  /// A copy starts idle: shake state belongs to the running object, not to its template.
  Shake(const Shake& other) : engine::Component(other) {}

  /// Shakes for `time` seconds at `intensity`, then calls `onCompleteCallback` (may be empty).
  /// Re-triggering a shake that ran before restarts it from the rest position recorded then.
  void ShakeTrigger(float time, float intensity, Action onCompleteCallback);
  /// Shakes at `intensity` until StopShaking.
  void ShakeTrigger(float intensity);
  /// The next sub-movement uses the new intensity.
  void UpdateIntensity(float intensity) { _intensity = intensity; }
  /// Ends any shake at once and puts the object back at its rest position.
  void StopShaking();
  /// Shake time is left to run.
  bool IsActive() const { return _time > 0.0f; }

 private:
  engine::Routine ShakeRoutine(uint32_t serial);

  engine::RoutineHandle _routine;
  float _time = 0.0f;
  float _intensity = 0.0f;
  engine::Vec3 _defaultPosition;
  bool _hasDefaultPosition = false;
  Action _onCompleteCallback;
  // Tells a finishing routine whether its completion callback started a newer shake.
  uint32_t _serial = 0;
};

}  // namespace ToolScripts
