#include "util/shake.h"

#include <utility>

#include "engine/core/random.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"

namespace ToolScripts {

void Shake::ShakeTrigger(float time, float intensity, Action onCompleteCallback) {
  _time = time;
  _intensity = intensity;
  _onCompleteCallback = std::move(onCompleteCallback);
  if (_routine) {
    // Starting from the displaced position would drift the rest position away shake by shake.
    StopRoutine(_routine);
    GetTransform().SetLocalPosition(_defaultPosition);
  } else {
    _defaultPosition = GetTransform().LocalPosition();
    _hasDefaultPosition = true;
  }
  _routine = StartRoutine(ShakeRoutine(++_serial));
}

void Shake::ShakeTrigger(float intensity) { ShakeTrigger(engine::kInfinity, intensity, {}); }

void Shake::StopShaking() {
  _time = 0.0f;
  _intensity = 0.0f;
  StopAllRoutines();
  // The handle stays, so the next trigger returns to the rest position recorded by the first one.
  // Before any trigger there is no rest position, and the object stays where it is.
  if (_hasDefaultPosition) GetTransform().SetLocalPosition(_defaultPosition);
}

engine::Routine Shake::ShakeRoutine(uint32_t serial) {
  engine::Transform& transform = GetTransform();
  while (_time > 0.0f) {
    // A sub-movement lasts one frame's (unscaled) length, however much scaled time it takes.
    float d = engine::Time::UnscaledDeltaTime();
    engine::Vec3 from = transform.LocalPosition();
    engine::Vec3 to = _defaultPosition + engine::Random::OnUnitSphere() * _intensity;
    float t = 0.0f;
    co_await engine::NextFrame();
    while (true) {
      t += engine::Time::DeltaTime();
      // d is 0 only before the first frame has been timed; the move then completes at once.
      transform.SetLocalPosition(engine::Lerp(from, to, d > 0.0f ? t / d : 1.0f));
      if (!(d > t)) break;
      co_await engine::NextFrame();
    }
    _time -= d;
  }
  // Taken out first: the callback may trigger a new shake, which replaces the stored callback.
  if (Action done = std::exchange(_onCompleteCallback, {})) done();
  if (serial != _serial) co_return;  // the callback started a new shake, which owns the state now
  transform.SetLocalPosition(_defaultPosition);
  _routine = {};
}

}  // namespace ToolScripts
