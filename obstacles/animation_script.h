#pragma once
// Plays property tracks (AnimationData) on transforms: obstacles' hammers, swings, cannons and
// moving parts, the collapsing road's parts. All tracks share one easing curve, one loop mode,
// one speed and one choice of driving: per frame, or per physics step through kinematic bodies.
//
// The component has no clock of its own: it joins the game manager's per-frame or physics-step
// event in Start, so its tracks are set up once, before its first update. Phase points
// (OnAnimationStep) let obstacle effects act at a moment of each pass.

#include <map>
#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/curve/animation_curve.h"
#include "levels/obstacle_animation.h"
#include "levels/swing_motion.h"
#include "obstacles/animation_data.h"

class AnimationScript : public ObstacleAnimation, public SwingMotion {
 public:
  std::vector<AnimationData> animations;
  /// Maps the phase to an interpolation weight (not clamped: a curve may overshoot).
  engine::AnimationCurve animationCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
  LoopType loopType = LoopType::Loop;
  float speedFactor = 1.0f;
  bool animatePhysics = false;
  bool autoStart = true;

  AnimationScript() = default;
  /// Copies the authored tracks and settings; phase points and the run state start afresh.
  AnimationScript(const AnimationScript& other);

  void StartAnimation() { _animationStarted = true; }
  /// A pause: the tracks keep their state and last value.
  void StopAnimation() { _animationStarted = false; }
  /// Stops, and puts every track back to its start.
  void ResetAnimation();
  bool IsAnimationStarted() const { return _animationStarted; }
  float GetCurrentAnimTime(int animDataIndex) const override;
  int TrackCount() const override { return static_cast<int>(animations.size()); }
  /// How far track 0's transform has turned from its start angle (x) towards its destination:
  /// 0 at the start, 1 at the destination, linear beyond; 1 without tracks.
  float GetSwingPosition() const override;
  /// Runs `callback` (with the track index) whenever a track's phase crosses `time`; keep the
  /// handle as long as it should run. Callbacks at one point run in registration order.
  [[nodiscard]] engine::Subscription OnAnimationStep(float time, std::function<void(int)> callback);
  /// One update of every track.
  void UpdateFunc();
  /// Fires the phase points in (currentTime - timeDelta, currentTime] for track `animIndex`.
  void CheckForAnimCallback(float currentTime, float timeDelta, int animIndex);

  void Start() override;
  void OnCloned(const engine::CloneMap& map) override;
  void OnDestroy() override;

 private:
  bool _animationStarted = false;
  // Keyed by phase point; an event per point keeps its callbacks in registration order.
  std::map<float, std::unique_ptr<engine::Event<int>>> _animationCallback;
  engine::Subscription _driver;
};
