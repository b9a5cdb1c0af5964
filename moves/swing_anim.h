#pragma once
// The swing (`swing`): driven by taps, not by holding. At the take-off edge a tap (Jump) throws
// the racer's own body towards the rocking swing under physics forces; a grip collider touching a
// "Swing"-tagged collider catches it, and the racer hangs on the swing, following it, with the
// hanging pose timed by the swing's angle. A second tap jumps off; touching "Ground" no more than
// 0.5 below the take-off height lands it back on the path, running. A jump that drops below the
// take-off height before it catches, or a fall 0.75 below it after letting go, fails the racer:
// it falls on as a body (no ragdoll) until it respawns.

#include <vector>

#include "engine/core/math.h"
#include "moves/root_motion_anim.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine
class SwingMotion;

namespace Anims {

enum class SwingState { Waiting = 0, Jumping = 1, OnSwing = 2, Falling = 3, Grounded = 4 };

class SwingAnim : public RootMotionAnim {
 public:
  // Tuned with the racers' body (racer_builder): the forces reach a swing of the swing stage
  // from its take-off edge and carry a racer letting go at the right time to the far deck.
  static constexpr float kJumpForce = 36.0f;
  static constexpr float kJumpOffForce = 30.0f;
  static constexpr float kFallForce = 1.65f;
  /// Below the take-off height by more than this, a falling racer can no longer land ...
  static constexpr float kLandDepth = 0.5f;
  /// ... and by more than this it fails.
  static constexpr float kFailDepth = 0.75f;

  SwingState swingState = SwingState::Waiting;
  /// Where the racer hangs below the swing: y down along the racer's up axis, z back along its
  /// forward axis. With a character model the hang height follows its hands instead of y.
  engine::Vec3 actorPositionOffset{0, 1.5f, 0};
  /// The colliders that catch the swing and meet the ground (on the model, part of the racer's
  /// own body); switched on while the swing is in charge.
  std::vector<engine::Ref<engine::Collider>> handColliders;

  SwingAnim() : RootMotionAnim(Target::Body) { moveType = MoveType::swing; }

  void StartAnim() override;
  /// `resetForward` is ignored.
  void EndAnim(bool resetForward) override;
  /// See AnimationBase::Cancel: also stops the body and switches the grip colliders off.
  void Cancel() override;

  /// The tap: jumps towards the swing while waiting, off it while hanging; else nothing.
  void Jump();
  void CatchSwing();
  void JumpFromSwing();
  void Ground();
  /// Keeps the racer hanging at the caught swing.
  void FollowSwing();
  /// Zero velocity and angular velocity, then kinematic.
  void ResetRigid();
  /// Switches the grip colliders on (`state`) or off.
  void SetColliders(bool state);
  /// Replays "Swing Loop" at the pose for the swing's angle, while hanging.
  void UpdateSwingAnim();
  static float Remap(float value, float from1, float to1, float from2, float to2);
  /// Normalised time of "Swing Loop" for a swing position: 0.7 at the start angle, 1 at the
  /// destination angle.
  static float LoopTime(float swingPosition) { return 0.7f + 0.3f * swingPosition; }

  engine::GameObject* ActiveSwing() const { return _activeSwing.Get(); }
  float SafePosition() const { return _safePosition; }
  bool Failed() const { return _failed; }

  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::Routine WaitStart();
  engine::Routine Test();
  engine::Routine JumpToSwing();
  engine::Routine SwingLoop();
  engine::Routine JumpToGround();
  engine::Routine Die();
  float ModelHeight() const;
  engine::Vec3 Forward() const;
  void MakeDynamic();
  /// The jump force (forward + up) × `force` on the racer's body.
  void Throw(float force);
  const SwingMotion* Motion() const;

  engine::Ref<engine::GameObject> _activeSwing;
  /// The component among the swing's parents that rocks it.
  engine::Ref<engine::Component> _animationScript;
  /// Its swing position, looked up once at the catch (read while `_animationScript` lives).
  const SwingMotion* _motion = nullptr;
  float _safePosition = 0.0f;
  /// Set once the racer has failed on this swing (a missed catch or a fall after letting go);
  /// cleared when the swing starts again or is cancelled.
  bool _failed = false;
  float _hangHeight = 0.0f;
  /// How far ahead of the root the hands hold the bar (the authored offset for a capsule model).
  float _hangReach = 0.0f;
};

}  // namespace Anims
