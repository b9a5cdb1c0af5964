#pragma once
// Base of the moves whose entry and exit clips carry the racer (climbing, ladder, rope, ramp,
// zipline, swing). While `rootMotion` is set and the current state of the move's own animator
// layer carries the tag "Motion", the frame's root displacement moves the racer; at every other
// time the clip's motion is discarded, so a move in its ready phase is never moved by its clip.

#include "engine/animator/root_motion_handler.h"
#include "engine/core/math.h"
#include "moves/animation_base.h"

namespace Anims {

class RootMotionAnim : public AnimationBase, public engine::RootMotionHandler {
 public:
  /// Root motion is applied while set (and the layer's state is tagged "Motion").
  bool rootMotion = false;

  /// See engine::RootMotionHandler.
  void OnAnimatorMove(engine::Animator& animator) override;
  /// See AnimationBase::Cancel: also switches root motion off.
  void Cancel() override;

 protected:
  /// What the clip moves: the racer's root, or the object of the racer's rigid body (the root's
  /// own body in the racers' hierarchy; the root when there is none).
  enum class Target { Root, Body };
  explicit RootMotionAnim(Target target) : target_(target) {}

  engine::Transform& TargetTransform() const;
  /// Puts the racer back onto its stage's path at the point nearest to where it stands (which
  /// also sets its distance in the stage) and moves the target there at once. Returns the point.
  engine::Vec3 SnapToPath();
  /// The path point nearest to where the racer stands (and its distance set to it), without
  /// moving it; the racer's own position when it has no host.
  engine::Vec3 PathPoint();
  /// Pulls the root towards `point` for 0.2 s, each frame closing 5 × frame time of the gap; the
  /// racer is left close to the point, not on it.
  engine::Routine NextPosition(engine::Vec3 point);

 private:
  Target target_;
};

}  // namespace Anims
