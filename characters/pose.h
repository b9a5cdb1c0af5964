#pragma once
// One pose of the round-bodied racer, in the terms a pose is authored in: a few angles per joint
// instead of raw rotations, so that poses read like a choreographer's notes and mirror between
// sides for free. Poses are plain floats, so blending (layer weights, crossfades) is a weighted
// sum with no trigonometry; rotations are built once, after blending (CharacterPose).
//
// Angles are degrees. Sides are mirrored: an arm's "out" lifts it away from the body on either
// side. The hips and feet are in leg lengths, so one pose fits every model's proportions.

#include "engine/core/math.h"

namespace Poses {

enum Side { kLeft = 0, kRight = 1 };

/// An arm (shoulder and elbow) or a leg (hip and knee).
struct LimbPose {
  /// Swing forward from hanging straight down (negative swings back; 180 points straight up).
  float forward = 0;
  /// Lift sideways away from the body (negative crosses in front of it).
  float out = 0;
  /// Elbow: bend of the forearm, forward. Knee: bend of the shin, backward.
  float bend = 0;
  /// Arms only: turns the elbow's bend about the upper arm, towards up for a raised arm.
  float twist = 0;
};

struct Pose {
  /// Pelvis displacement from its rest place, in leg lengths (x right, y up, z forward).
  engine::Vec3 hipsOffset;
  /// Pelvis, chest and head: x leans forward, y turns right, z tilts left (engine Euler order).
  /// The pelvis carries the legs and the upper body; the chest carries arms and head.
  engine::Vec3 hips, chest, head;
  LimbPose arms[2], legs[2];
  /// 1 keeps the lower foot on the ground (the pelvis is lowered or raised to meet it, on top of
  /// hipsOffset.y); 0 leaves the pelvis where hipsOffset puts it (hanging, sitting, flying).
  float ground = 0;
};

/// acc += pose * w, channel by channel.
inline void AddScaled(Pose& acc, const Pose& p, float w) {
  acc.hipsOffset += p.hipsOffset * w;
  acc.hips += p.hips * w;
  acc.chest += p.chest * w;
  acc.head += p.head * w;
  for (int s = 0; s < 2; ++s) {
    LimbPose* dst[2] = {&acc.arms[s], &acc.legs[s]};
    const LimbPose* src[2] = {&p.arms[s], &p.legs[s]};
    for (int k = 0; k < 2; ++k) {
      dst[k]->forward += src[k]->forward * w;
      dst[k]->out += src[k]->out * w;
      dst[k]->bend += src[k]->bend * w;
      dst[k]->twist += src[k]->twist * w;
    }
  }
  acc.ground += p.ground * w;
}

/// Linear blend from a to b by t (clamped to [0, 1]).
inline Pose BlendPoses(const Pose& a, const Pose& b, float t) {
  t = engine::Clamp01(t);
  Pose out;
  AddScaled(out, a, 1.0f - t);
  AddScaled(out, b, t);
  return out;
}

}  // namespace Poses
