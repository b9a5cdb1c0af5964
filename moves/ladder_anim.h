#pragma once
// Climbing a ladder (`ladder`). The step-on clip carries the racer's body by root motion up to
// the first rungs, the switcher then moves it up the path, and the step-off clip carries it over
// the top; then "Finish" fires and the racer is put on the path point nearest to where it stands.

#include "moves/root_motion_anim.h"

namespace Anims {

class LadderAnim : public RootMotionAnim {
 public:
  LadderAnim() : RootMotionAnim(Target::Body) { moveType = MoveType::ladder; }

  /// The root-motion flag, which other code may read and set.
  bool RootMotion() const { return rootMotion; }
  void SetRootMotion(bool on) { rootMotion = on; }

  void StartAnim() override;
  /// Always drops the forward value, whatever comes next.
  void EndAnim(bool resetFoward) override;

 private:
  engine::Routine WaitStart();
  engine::Routine WaitFinish();
  engine::RoutineHandle _start;
};

}  // namespace Anims
