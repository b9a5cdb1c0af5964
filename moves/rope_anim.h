#pragma once
// Crossing a gap on a rope (`rope`). The switcher moves the racer along the stage's rope stretch
// while it hangs there ("OnRope"); leaving the rope, the dismount clip carries it by root motion
// for endDuration and then it glides back onto the path for 0.2 s. While the racer is on the rope
// its hands hold the stage rope's lower end (RopeSpawn::Hold).

#include <vector>

#include "moves/root_motion_anim.h"

namespace Anims {

class RopeSpawn;

class RopeAnim : public RootMotionAnim {
 public:
  RopeAnim() : RootMotionAnim(Target::Root) { moveType = MoveType::rope; }

  void StartAnim() override;
  /// `resetForward` is ignored: the forward value always drops.
  void EndAnim(bool resetForward) override;
  /// See AnimationBase::Cancel: also lets go of the rope.
  void Cancel() override;
  /// The rope held now, or null.
  RopeSpawn* HeldRope() const;
  /// The enabled rope moves, one on each racer model in play: a rope looks through their racers
  /// for anyone near it.
  static const std::vector<RopeAnim*>& Enabled() { return EnabledList(); }

  ~RopeAnim() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine WaitFinish();
  void Grab();
  void LetGo();
  /// What holds the rope: the right hand of the character model, else the model itself.
  const engine::Transform& Hands() const;

  static std::vector<RopeAnim*>& EnabledList();

  engine::RoutineHandle _start;
  engine::Ref<RopeSpawn> _rope;
};

}  // namespace Anims
