#pragma once
// A ball joint with a cone limit, for ropes and ragdolls. The twist turns about Axis(); the two
// swings turn about SwingAxis() (swing 1) and about Axis() x SwingAxis() (swing 2). Limits are
// in degrees from the pose in which the joint was built. The twist range is made symmetric:
// its half-width is the larger of |low| and |high|.

#include "engine/physics/joint.h"

namespace engine {

class CharacterJoint final : public Joint {
 public:
  CharacterJoint() : Joint(Kind::Character, {1, 0, 0}) {}
  CharacterJoint(const CharacterJoint&) = default;

  Vec3 SwingAxis() const { return swingAxis_; }
  void SetSwingAxis(Vec3 axis);
  float LowTwistLimit() const { return lowTwist_; }
  float HighTwistLimit() const { return highTwist_; }
  void SetTwistLimits(float lowDegrees, float highDegrees);
  float Swing1Limit() const { return swing1_; }
  float Swing2Limit() const { return swing2_; }
  void SetSwingLimits(float swing1Degrees, float swing2Degrees);
  /// Share of the gap between the two anchors closed in each step, in (0, 1]; 0 (the default)
  /// takes the world's joint error correction (0.8). A chain solved in few passes stretches less
  /// under its own weight with 1.
  float AnchorErrorCorrection() const { return anchorErrorCorrection_; }
  /// Clamped to [0, 1].
  void SetAnchorErrorCorrection(float share);

 private:
  Vec3 swingAxis_{0, 1, 0};
  float lowTwist_ = -20.0f;
  float highTwist_ = 70.0f;
  float swing1_ = 40.0f;
  float swing2_ = 40.0f;
  float anchorErrorCorrection_ = 0.0f;
};

}  // namespace engine
