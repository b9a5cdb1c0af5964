#pragma once
// The animation switcher of one character model. It turns each frame's MovementData into
// animator parameters and a displacement of the racer, switches movement animations when the
// stage asks for another move type, plays finish and lose dances, and throws the model into
// ragdoll when the racer is knocked down.
//
// States: ready (the current animation is ready and Move drives it), switching (ChangeAnim runs;
// Move does nothing and the stage's speed is 0), dancing (Move ignored until a reset or respawn),
// ragdoll (Move ignored until DisableRagdoll). Stopping is a flag within ready.

#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "levels/movement_data.h"
#include "moves/animation_base.h"

namespace engine {
class Animator;
class CapsuleCollider;
class Ragdoll;
class Rigidbody;
}  // namespace engine
class ActorControllerBase;
class CharacterBase;

class AnimController : public engine::Component {
 public:
  static constexpr int LAYERCOUNT = 10;
  /// A racer's ragdoll started on a bonus level: the bonus level's driver counts it out.
  static inline engine::Event<AnimController&> onBonusKnockOut;

  // Authored.
  /// One movement animation per move type; the first is the start animation.
  std::vector<engine::Ref<Anims::AnimationBase>> anims;
  engine::Ref<engine::Rigidbody> pelvis;
  engine::Ref<engine::Rigidbody> innerRigid;
  engine::Ref<engine::CapsuleCollider> innerCapsule;

  // Runtime.
  MoveType currentMoveType = MoveType::run;
  engine::Ref<engine::Animator> anim;
  engine::Ref<Anims::AnimationBase> currentAnim;
  engine::Ref<engine::Rigidbody> rigid;
  engine::Vec3 pelvisLocalPosition;
  bool isRagdollActive = false;
  bool isStoping = false;

  /// One movement step of `actor`: a switch when the move type changes, else a driven frame.
  void Move(const MovementData& movementData, ActorControllerBase& actor);
  /// The switch to `newMoveType`: end the current animation, wait its endDuration, start the
  /// new one and wait until it is ready.
  engine::Routine ChangeAnim(MoveType newMoveType);
  void SetMoveType(MoveType newMoveType, engine::Vec3 moveDirection);
  void Stop() { isStoping = true; }
  /// Does nothing on a character that is already dancing.
  void StartDance(int danceId);
  void StartLoseDance();
  void AddRagdollForce(engine::Vec3 force);
  void EnableRagdoll(engine::Vec3 force);
  void DisableRagdoll();
  /// Ragdoll off and the animation of `moveType` in charge at once, without its start.
  void ReSpawnPlayer(MoveType moveType);
  void ResetAnim();
  /// Stops every movement animation's timed steps (Anims::AnimationBase::Cancel).
  void CancelMoves();
  /// Inner capsule on and inner body dynamic when `state`; off and kinematic otherwise.
  void SetInnerState(bool state);
  void ResetRigid();
  void ResetBoolVariables();
  void UpdateLayer(int activeLayerIndex);
  /// Eases "Turn" towards the side of `lookPosition`.
  void SetTurn(engine::Vec3 lookPosition);
  /// Dot product of the normalised horizontal parts of `a` and `b`.
  static float DotVertical(engine::Vec3 a, engine::Vec3 b);
  /// The current animation's forward while it is ready, else 0.
  float GetAnimForward() const;
  float GetForward() const;
  void UpdateForward(float forward);

  /// The animation serving `type`, or null.
  Anims::AnimationBase* FindAnim(MoveType type) const;
  CharacterBase* Character() const;
  ActorControllerBase* Actor() const;

  void Awake() override;
  void Update() override;

 private:
  engine::Routine HideBodyLater();

  engine::Ref<CharacterBase> _character;
  /// The model's ragdoll kit, when it has one; otherwise the pelvis alone goes limp.
  engine::Ref<engine::Ragdoll> _ragdoll;
  engine::Ref<ActorControllerBase> _actor;
  engine::Vec3 _lastMovementDirection = engine::Vec3::Forward();
};
