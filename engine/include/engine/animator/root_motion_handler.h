#pragma once
// The root-motion hook. A component on the animator's object that also derives from
// RootMotionHandler is called once per animator update that carries root motion, after the
// animator has computed it (an update without motion calls no handler). The animator never moves its object itself: a handler that wants the
// motion adds `animator.DeltaPosition()` to whatever it moves, and motion no handler applies is
// discarded.

namespace engine {

class Animator;

class RootMotionHandler {
 public:
  virtual ~RootMotionHandler() = default;
  /// Called while root motion is on for the animator, the update moved the root and this
  /// component is active and enabled.
  virtual void OnAnimatorMove(Animator& animator) = 0;
};

}  // namespace engine
