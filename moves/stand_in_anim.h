#pragma once
// A plain movement animation for the moves whose own behaviour is not written yet (climbing,
// ladder, rope, ramp, zipline): it takes over like the run (ready after startDuration), then
// moves and stops at once, so a racer crosses such a stretch along the stage path like a runner.

#include "moves/animation_base.h"

namespace Anims {

class StandInAnim : public AnimationBase {
 public:
  explicit StandInAnim(MoveType type = MoveType::ladder) { moveType = type; }

  void StartAnim() override { StartTimed(); }
  void EndAnim(bool /*resetFoward*/) override {
    isReady = false;
    AnimationBase::Stop();
  }
};

}  // namespace Anims
