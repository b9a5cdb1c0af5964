/*
 * Changes the forward value by one clamped step per call and publishes it, so repeated calls ramp
 * the run.
 */
#include "moves/run_anim.h"

#include "engine/core/math.h"

namespace Anims {

void RunAnim::Move() {
  forward = engine::Clamp01(forward + runAnimSmoothness);
  PublishForward();
}

void RunAnim::Stop() {
  forward = engine::Clamp01(forward - runAnimSmoothness);
  PublishForward();
}

void RunAnim::EndAnim(bool resetFoward) {
  isReady = false;
  if (resetFoward) AnimationBase::Stop();
}

}  // namespace Anims
