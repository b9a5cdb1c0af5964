#pragma once
// Climbing across a wall face (`climbForward`). The climb-on and climb-off clips carry the racer
// by root motion; in between the switcher moves it along the stage path like a runner. After the
// climb-on (startDuration) and after the climb-off (endDuration) the racer is put back on the path
// at the point nearest to where the clip left it.

#include "moves/root_motion_anim.h"

namespace Anims {

class ClimbForwardAnim : public RootMotionAnim {
 public:
  ClimbForwardAnim() : RootMotionAnim(Target::Root) { moveType = MoveType::climbForward; }

  void StartAnim() override;
  /// Always drops the forward value, whatever comes next.
  void EndAnim(bool resetFoward) override;

 private:
  engine::Routine WaitStart();
  engine::Routine WaitFinish();
  engine::RoutineHandle _start;
};

}  // namespace Anims
