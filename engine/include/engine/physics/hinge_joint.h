#pragma once
// A hinge about Axis() through the anchor, with optional angle limits (degrees, measured from the
// pose in which the joint was built) and an optional motor.

#include "engine/physics/joint.h"

namespace engine {

class HingeJoint final : public Joint {
 public:
  HingeJoint() : Joint(Kind::Hinge, {1, 0, 0}) {}
  HingeJoint(const HingeJoint&) = default;

  bool UseLimits() const { return useLimits_; }
  float MinLimit() const { return min_; }
  float MaxLimit() const { return max_; }
  /// Limits within [-180, 180]; min above max swaps them.
  void SetLimits(bool use, float minDegrees = 0.0f, float maxDegrees = 0.0f);
  bool UseMotor() const { return useMotor_; }
  /// Target speed in degrees per second, reached with at most maxForce (N m) of torque.
  void SetMotor(bool use, float targetDegreesPerSecond = 0.0f, float maxForce = 0.0f);
  float MotorSpeed() const { return motorSpeed_; }
  float MotorForce() const { return motorForce_; }
  /// Current angle in degrees from the build pose (0 while not built).
  float Angle() const;

 private:
  bool useLimits_ = false;
  float min_ = 0.0f;
  float max_ = 0.0f;
  bool useMotor_ = false;
  float motorSpeed_ = 0.0f;
  float motorForce_ = 0.0f;
};

}  // namespace engine
