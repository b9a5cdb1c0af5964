#pragma once
// The run. Driving and stopping ramp the forward value by runAnimSmoothness per frame (not per
// second): full speed takes 1 / runAnimSmoothness frames at any frame rate, while the layer
// crossfade is timed.

#include "moves/animation_base.h"

namespace Anims {

class RunAnim : public AnimationBase {
 public:
  /// Change of forward per driven or stopping frame.
  float runAnimSmoothness = 0.1f;

  RunAnim() { moveType = MoveType::run; }

  void Move() override;
  void Stop() override;
  void StartAnim() override { StartTimed(); }
  /// Towards a swing the forward value is kept, so the jump carries the run's momentum.
  void EndAnim(bool resetFoward) override;
};

}  // namespace Anims
