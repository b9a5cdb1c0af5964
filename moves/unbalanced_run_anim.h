#pragma once
// The unbalanced run (narrow beams): starts like the run, but moves and stops at once.

#include "moves/animation_base.h"

namespace Anims {

class UnbalancedRunAnim : public AnimationBase {
 public:
  UnbalancedRunAnim() { moveType = MoveType::unbalancedRun; }

  void StartAnim() override { StartTimed(); }
  /// Always drops the forward value, whatever comes next.
  void EndAnim(bool /*resetFoward*/) override {
    isReady = false;
    AnimationBase::Stop();
  }
};

}  // namespace Anims
