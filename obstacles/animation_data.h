#pragma once
// One property track: it moves, turns or scales one transform between a start and a destination
// value as its phase runs from 0 to 1, with pauses before and after each pass. The owning
// AnimationScript advances it; the easing curve, loop mode and speed are the owner's.
//
// With physics driving the track moves its target through a kinematic rigid body (swept moves of
// the physics layer), so that bodies resting under a moving obstacle are reached and pushed.

#include "engine/core/math.h"
#include "engine/scene/object.h"
#include "obstacles/animation_types.h"
#include "util/callbacks.h"

namespace engine {
class GameObject;
class Rigidbody;
}  // namespace engine

class AnimationScript;

class AnimationData {
 public:
  enum class AnimState : int32_t { Started = 0, Running = 1, Finished = 2 };

  /// The object whose transform the track drives.
  engine::Ref<engine::GameObject> transform;
  AnimationType animationType = AnimationType::Move;
  engine::Vec3 startValue;
  engine::Vec3 destValue;
  /// The last value written.
  engine::Vec3 currentValue;
  AnimationConstraints constraints;
  ToolScripts::Action onAnimationStarted;
  ToolScripts::Action onAnimationFinished;
  /// The phase at which the first pass begins.
  float timeOffset = 0.0f;
  /// With Loop, each pass goes on from where the previous one ended.
  bool incremental = false;
  /// startValue and destValue are offsets from the transform's value at Init.
  bool useDestValueAsDelta = false;
  bool localSpace = true;
  float delayOnStart = 0.0f;
  float delayOnFinish = 0.0f;

  /// Prepares the track (once, before the owner's first update).
  void Init(AnimationScript* baseScript, bool animatePhysics);
  /// Unclamped: startValue + (destValue - startValue) * animStep.
  engine::Vec3 Evaluate(float animStep) const;
  /// Writes Evaluate(currentStep) to the transform.
  void UpdateAnimation(float currentStep);
  /// Advances the track by one update of `timeDelta` (scaled) and returns the phase that the
  /// phase points see: 0 during pauses.
  float UpdateAnimTime(float timeDelta);
  /// End-of-pass handling by the owner's loop mode.
  void FinishAnimation();
  /// Back to the start pause at phase 0, the start value shown; the direction is kept.
  void ResetAnimation();
  /// The phase, negative while the track runs back towards 0.
  float GetCurrentAnimTime() const { return destAnimTime == 1 ? _animTime : -_animTime; }

  // The transform's value in the track's space (local or world).
  engine::Vec3 Position() const;
  void SetPosition(engine::Vec3 value);
  engine::Vec3 Rotation() const;
  void SetRotation(engine::Vec3 value);
  engine::Vec3 Scale() const;
  void SetScale(engine::Vec3 value);

  AnimState State() const { return _animState; }
  float AnimTime() const { return _animTime; }
  int destAnimTime = 1;

 private:
  engine::Vec3 CurrentValue() const;
  engine::Vec3 Constrained(engine::Vec3 value) const;
  void ApplyCurve(float phase);
  engine::Rigidbody* Body() const;

  AnimationScript* _baseScript = nullptr;
  AnimState _animState = AnimState::Started;
  engine::Vec3 _animDistance;
  float _animTime = 0.0f;
  float _currentDelayTime = 0.0f;
  engine::Ref<engine::Rigidbody> _rigidbody;
};
