/*
 * Runs one animated property through a cycle of start pause, pass and finish pause. Init must come
 * first, as it sets the owner, the first phase and, for physics driving, the body. Each
 * UpdateAnimTime call then steps the state and sends a phase through the owner's curve to
 * UpdateAnimation, which blends the two end values, applies the constraints and writes the result.
 * Position and rotation go through the kinematic body when there is a usable one, otherwise
 * straight to the transform.
 */
#include "obstacles/animation_data.h"

#include <cmath>

#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "obstacles/animation_script.h"

using engine::Vec3;

namespace {
Vec3 Divide(Vec3 a, Vec3 b) { return {a.x / b.x, a.y / b.y, a.z / b.z}; }
Vec3 Remainder360(Vec3 v) { return {std::fmod(v.x, 360.0f), std::fmod(v.y, 360.0f), std::fmod(v.z, 360.0f)}; }
}  // namespace

void AnimationData::Init(AnimationScript* baseScript, bool animatePhysics) {
  _baseScript = baseScript;
  _animDistance = destValue - startValue;
  engine::GameObject* target = transform.Get();
  if (animatePhysics && target) {
    engine::Rigidbody* body = target->GetComponent<engine::Rigidbody>();
    if (!body) body = &target->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    body->SetKinematic(true);
    _rigidbody = body;
  }
  // Both ends shift by the present value, so _animDistance stays right: 0 to 2 on a transform at 5
  // becomes 5 to 7. A second Init would shift them again.
  if (useDestValueAsDelta && target) {
    Vec3 c = CurrentValue();
    startValue += c;
    destValue += c;
  }
  _animTime = timeOffset;
  destAnimTime = 1;
}

Vec3 AnimationData::Evaluate(float animStep) const { return startValue + (destValue - startValue) * animStep; }

void AnimationData::UpdateAnimation(float currentStep) {
  if (!transform) return;
  Vec3 value = Constrained(Evaluate(currentStep));
  currentValue = value;
  switch (animationType) {
    case AnimationType::Rotate: SetRotation(value); break;
    case AnimationType::Scale: SetScale(value); break;
    case AnimationType::Move: SetPosition(value); break;
  }
}

float AnimationData::UpdateAnimTime(float timeDelta) {
  switch (_animState) {
    case AnimState::Started:
      // The pause is counted in whole updates: a delay of 0.5 with steps of 0.2 holds for three
      // updates. The next one starts the pass without advancing the phase.
      if (_currentDelayTime < delayOnStart) {
        _currentDelayTime += timeDelta;
        ApplyCurve(0.0f);
        return 0.0f;
      }
      if (onAnimationStarted) onAnimationStarted();
      _currentDelayTime = 0.0f;
      _animState = AnimState::Running;
      ApplyCurve(_animTime);
      return _animTime;
    case AnimState::Running:
      _animTime += destAnimTime == 1 ? timeDelta : -timeDelta;
      _animTime = engine::Clamp01(_animTime);
      // Exact: the clamp puts the phase on its end exactly.
      if (std::fabs(_animTime - static_cast<float>(destAnimTime)) < engine::kEpsilon) FinishAnimation();
      ApplyCurve(_animTime);
      return _animTime;
    case AnimState::Finished:
      if (_currentDelayTime < delayOnFinish) {
        _currentDelayTime += timeDelta;
        ApplyCurve(1.0f);
        return 0.0f;
      }
      _currentDelayTime = 0.0f;
      _animState = AnimState::Started;
      ApplyCurve(_animTime);
      return _animTime;
  }
  return 0.0f;
}

void AnimationData::FinishAnimation() {
  // Called before the switch, so the callback still sees the direction and end values of the pass
  // that just ended.
  if (onAnimationFinished) onAnimationFinished();
  LoopType loop = _baseScript ? _baseScript->loopType : LoopType::Loop;
  switch (loop) {
    case LoopType::Once:
      break;  // stays Running at its end: every later update finishes again
    case LoopType::PingPong:
      if (destAnimTime == 1) {
        destAnimTime = 0;
        _animState = AnimState::Finished;
      } else {
        destAnimTime = 1;
        _animState = AnimState::Started;
      }
      break;
    case LoopType::Loop:
      _animTime = 0.0f;
      _animState = AnimState::Finished;
      // Going from 270 to 360, the next pass runs from 0 to 90. The span comes from _animDistance,
      // so wrapping the start does not change it.
      if (incremental) {
        // The stored angles stay bounded while the rotation goes on without end.
        startValue = Remainder360(destValue);
        destValue = startValue + _animDistance;
      }
      break;
  }
}

void AnimationData::ResetAnimation() {
  _animTime = 0.0f;
  _currentDelayTime = 0.0f;
  _animState = AnimState::Started;
  ApplyCurve(0.0f);
}

// Without an owner the phase is used as it is, a linear pass. Evaluate does not clamp, so a curve
// value above 1 overshoots destValue.
void AnimationData::ApplyCurve(float phase) {
  UpdateAnimation(_baseScript ? _baseScript->animationCurve.Evaluate(phase) : phase);
}

engine::Rigidbody* AnimationData::Body() const {
  engine::Rigidbody* body = _rigidbody.Get();
  // A body outside the physics world cannot be moved by it: the look alone then.
  return body && body->Slot() ? body : nullptr;
}

Vec3 AnimationData::CurrentValue() const {
  switch (animationType) {
    case AnimationType::Rotate: return Rotation();
    case AnimationType::Scale: return Scale();
    case AnimationType::Move: return Position();
  }
  return Position();
}

Vec3 AnimationData::Constrained(Vec3 value) const {
  if (!constraints.Any()) return value;
  // A constrained axis is given the transform's present value, not startValue, so a change made to
  // it from elsewhere is kept.
  Vec3 own = CurrentValue();
  if (constraints.doNotAnimateX) value.x = own.x;
  if (constraints.doNotAnimateY) value.y = own.y;
  if (constraints.doNotAnimateZ) value.z = own.z;
  return value;
}

Vec3 AnimationData::Position() const {
  const engine::Transform& t = transform->GetTransform();
  return localSpace ? t.LocalPosition() : t.Position();
}

void AnimationData::SetPosition(Vec3 value) {
  engine::Transform& t = transform->GetTransform();
  engine::Rigidbody* body = Body();
  if (!body) {
    localSpace ? t.SetLocalPosition(value) : t.SetPosition(value);
  } else if (!localSpace) {
    body->MovePosition(value);
  } else {
    // The local step, carried into world space through the parent's scale and rotation.
    Vec3 delta = value - t.LocalPosition();
    // World scale over local scale leaves the parents' share: under an unturned parent scaled by
    // 2, a local step of 1 becomes 2. The next line leaves the parent's rotation in the same way.
    delta = engine::Scale(delta, Divide(t.LossyScale(), t.LocalScale()));
    delta = (t.Rotation() * t.LocalRotation().Inverse()) * delta;
    body->MovePosition(t.Position() + delta);
  }
}

Vec3 AnimationData::Rotation() const {
  const engine::Transform& t = transform->GetTransform();
  return localSpace ? t.LocalEulerAngles() : t.EulerAngles();
}

void AnimationData::SetRotation(Vec3 value) {
  engine::Transform& t = transform->GetTransform();
  engine::Rigidbody* body = Body();
  if (!body) {
    localSpace ? t.SetLocalEulerAngles(value) : t.SetEulerAngles(value);
    return;
  }
  // The step is taken in the track's space and added to the world angles. An angle read back as 10
  // for a value of 370 gives a step of 360, which is the same pose.
  Vec3 delta = value - Rotation();
  body->MoveRotation(engine::Quat::Euler(t.EulerAngles() + delta));
}

Vec3 AnimationData::Scale() const {
  const engine::Transform& t = transform->GetTransform();
  return localSpace ? t.LocalScale() : t.LossyScale();
}

void AnimationData::SetScale(Vec3 value) {
  engine::Transform& t = transform->GetTransform();
  if (localSpace) {
    t.SetLocalScale(value);
  } else {
    // With a parent scale of 2 and a local scale of 1, a wanted world scale of 3 gives 3 * 1 / 2 =
    // 1.5.
    t.SetLocalScale(Divide(engine::Scale(value, t.LocalScale()), t.LossyScale()));
  }
  // Scale is written to the transform even when there is a body, so the body is woken here instead
  // of being moved.
  if (engine::Rigidbody* body = Body()) body->WakeUp();
}
