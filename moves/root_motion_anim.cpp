/*
 * Moves the racer by its clip's displacement while a move allows it, and brings it back to the
 * stage path afterwards. The moves switch `rootMotion` on and off around their clips, and
 * OnAnimatorMove checks it each time it is called. Once a clip is over, a move either snaps its
 * target to the path point or starts the short pull of NextPosition.
 */
#include "moves/root_motion_anim.h"

#include "engine/animator/animator.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"
#include "characters/animator_vocabulary.h"

namespace Anims {

namespace {
constexpr float kPullSeconds = 0.2f;
constexpr float kPullRate = 5.0f;
}  // namespace

void RootMotionAnim::OnAnimatorMove(engine::Animator& animator) {
  if (!rootMotion) return;
  if (!animator.GetCurrentStateInfo(layerIndex).IsTag(AnimatorVocabulary::MotionTag)) return;
  engine::Vec3 delta = animator.DeltaPosition();
  if (delta.SqrMagnitude() == 0.0f) return;
  engine::Transform& t = TargetTransform();
  // Only the position is carried over; a turn in the clip's root is not applied here.
  t.SetPosition(t.Position() + delta);
}

void RootMotionAnim::Cancel() {
  AnimationBase::Cancel();
  // Without this, a move cancelled in mid-clip would leave the flag set and the clip could go on
  // displacing the racer.
  rootMotion = false;
}

engine::Transform& RootMotionAnim::TargetTransform() const {
  if (target_ == Target::Body)
    if (engine::Rigidbody* body = rigid.Get()) return body->GetTransform();
  return Root();
}

engine::Vec3 RootMotionAnim::PathPoint() {
  MoveHost* host = Control();
  return host ? host->ReturnToPath() : Root().Position();
}

engine::Vec3 RootMotionAnim::SnapToPath() {
  engine::Vec3 p = PathPoint();
  TargetTransform().SetPosition(p);
  return p;
}

engine::Routine RootMotionAnim::NextPosition(engine::Vec3 point) {
  float timer = kPullSeconds;
  while (true) {
    float dt = engine::Time::DeltaTime();
    engine::Transform& root = Root();
    // At 60 frames a second each pass closes 5/60, a twelfth of the gap; with the model standing
    // at its root, about twelve passes leave some 35% of it.
    root.SetPosition(engine::Lerp(GetTransform().Position(), point, kPullRate * dt));
    timer -= dt;
    // Tested after the move, so even a frame longer than the whole pull moves the root once.
    if (timer <= 0.0f) co_return;
    co_await engine::EndOfFrame();
  }
}

}  // namespace Anims
