#pragma once
// Small shared pieces of the pose functions (pose_library.cpp, pose_dances.cpp).

#include "characters/fast_trig.h"
#include "characters/pose.h"

namespace Poses {

inline constexpr float kTau = 6.28318530717958647f;

inline float Smooth(float t) {
  t = engine::Clamp01(t);
  return t * t * (3.0f - 2.0f * t);
}
inline float Max0(float v) { return v > 0.0f ? v : 0.0f; }
/// 0 … 1 … 0 over t in [0, 1] (a soft bump).
inline float Bump(float t) { return Sin(engine::kPi * engine::Clamp01(t)); }
/// A square wave with soft edges: close to ±1, crossing 0 where sin(x) does.
inline float Snap(float x) {
  float s = Sin(x) * 3.0f;
  return s > 1.0f ? 1.0f : (s < -1.0f ? -1.0f : s);
}

inline void BothArms(Pose& p, LimbPose limb) { p.arms[kLeft] = p.arms[kRight] = limb; }
inline void BothLegs(Pose& p, LimbPose limb) { p.legs[kLeft] = p.legs[kRight] = limb; }
/// Knees bob by up to `amount` degrees; grounded poses sink with them.
inline void Bounce(Pose& p, float amount, float x) {
  float b = amount * (0.5f - 0.5f * Cos(x));
  p.legs[kLeft].bend += b;
  p.legs[kRight].bend += b;
}

/// Standing at ease: the start and end of most one-shot moves.
inline Pose Stand() {
  Pose p;
  BothArms(p, {5, 10, 15, 0});
  BothLegs(p, {0, 3, 4, 0});
  p.ground = 1;
  return p;
}

}  // namespace Poses
