#pragma once
// The zipline ride (`zipline`): after the jump onto the line (root motion, startDuration) the
// racer glides at the zipline's own speed along its anchor-to-anchor vector, held or not, its
// hands kept on the cable; then the landing clip carries it by root motion for endDuration and it
// is put on the path point nearest to where it stands, past the zipline.

#include "moves/root_motion_anim.h"

class ZiplineData;

namespace Anims {

class ZiplineAnim : public RootMotionAnim {
 public:
  ZiplineAnim() : RootMotionAnim(Target::Body) { moveType = MoveType::zipline; }

  void StartAnim() override;
  /// `resetFoward` is ignored.
  void EndAnim(bool resetFoward) override;

  /// Seconds the glide of `zipline` takes (|direction| / speed); 0 for coinciding anchors or a
  /// speed that is not above 0.
  static float GlideSeconds(const ZiplineData& zipline);

 private:
  engine::Routine WaitStart();
  engine::Routine MoveOnPath();
  engine::Routine WaitFinish();
  /// Moves the racer so that its hands close in on the cable through `from` along `direction`.
  void KeepHandsOnCable(engine::Vec3 from, engine::Vec3 direction, float dt);
  engine::RoutineHandle _start;
};

}  // namespace Anims
