#pragma once
// The ramp ride (`ramp`): replays the stage's recorded slide (its PhysicsSimulation's RampData),
// one recorded point per displayed frame whatever the frame time, placing the racer at each point
// and setting the animator from the point's state ("OnRamp", "IsFalling"). After the last point
// the landing clip carries the racer by root motion for endDuration, and the racer is put on the
// path point nearest to where it stands, which moves its distance past the ramp.

#include "moves/root_motion_anim.h"

struct PointData;

namespace Anims {

class RampAnim : public RootMotionAnim {
 public:
  RampAnim() : RootMotionAnim(Target::Body) { moveType = MoveType::ramp; }

  void StartAnim() override;
  /// `resetFoward` is ignored.
  void EndAnim(bool resetFoward) override;
  /// Applies one recorded point's state to the animator.
  void AnimationUpdate(const PointData& pointData);

 private:
  engine::Routine WaitStart();
  engine::Routine MoveOnPath();
  engine::Routine WaitFinish();
  engine::RoutineHandle _start;
};

}  // namespace Anims
