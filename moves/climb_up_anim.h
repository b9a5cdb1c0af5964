#pragma once
// Climbing straight up a wall (`climbUp`). The climb-on is not root motion (the racer starts from
// the foot of the wall); the climb-over clip carries the racer over the top by root motion for
// endDuration, and then it is pulled towards the nearest path point for 0.2 s (NextPosition),
// ending close to it rather than on it.

#include "moves/root_motion_anim.h"

namespace Anims {

class ClimbUpAnim : public RootMotionAnim {
 public:
  ClimbUpAnim() : RootMotionAnim(Target::Root) { moveType = MoveType::climbUp; }

  void StartAnim() override;
  /// Always drops the forward value, whatever comes next.
  void EndAnim(bool resetFoward) override;

 private:
  engine::Routine WaitFinish();
  engine::RoutineHandle _start;
};

}  // namespace Anims
