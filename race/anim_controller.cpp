#include "race/anim_controller.h"

#include "engine/animator/animator.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ragdoll/ragdoll.h"
#include "engine/time/time.h"
#include "race/actor_controller_base.h"
#include "characters/animator_vocabulary.h"
#include "race/character_base.h"
#include "race/race_state.h"

namespace AV = AnimatorVocabulary;
using engine::Vec3;

namespace {
// The pelvis takes this share of the knock-down force as an instant change of velocity.
constexpr float kRagdollForceShare = 0.55f;
// On a bonus level a knocked-down body disappears after this long.
constexpr float kBonusBodySeconds = 4.0f;
// The turn target saturates when the look point is this far off straight ahead (1 - cos).
constexpr float kTurnGain = 4.75f;
// A movement direction whose horizontal part is below this share of it counts as straight up.
constexpr float kVerticalShare = 0.2f;
}  // namespace

void AnimController::Awake() {
  _character = GetComponent<CharacterBase>();
  _actor = GetComponentInParent<ActorControllerBase>();
  anim = GetComponent<engine::Animator>();
  rigid = GetComponentInParent<engine::Rigidbody>();
  _ragdoll = GetComponentInChildren<engine::Ragdoll>(true);
  if (engine::Ragdoll* kit = _ragdoll.Get(); kit && !pelvis) pelvis = kit->Pelvis();
  if (engine::Rigidbody* p = pelvis.Get()) pelvisLocalPosition = p->GetTransform().LocalPosition();
  if (!anims.empty()) {
    currentAnim = anims[0];
    if (Anims::AnimationBase* first = currentAnim.Get()) first->StartAnim();
  }
}

void AnimController::Update() {
  if (isStoping)
    if (Anims::AnimationBase* a = currentAnim.Get()) a->Stop();
  // Development aid on a keyboard: stand the inner body up again.
  if (engine::Input::GetKeyDown(engine::KeyCode::B))
    if (CharacterBase* c = _character.Get()) c->ResetPlayer();
}

void AnimController::Move(const MovementData& movementData, ActorControllerBase& actor) {
  Anims::AnimationBase* a = currentAnim.Get();
  if (!a || !a->isReady || isRagdollActive || currentMoveType == MoveType::dance) return;
  if (movementData.MoveType != a->moveType) {
    // The racer does not move in the frame of a switch.
    StartRoutine(ChangeAnim(movementData.MoveType));
    return;
  }
  isStoping = false;
  a->Move();
  if (a->forward <= 0.0f) return;
  engine::Transform& root = actor.GetTransform();
  Vec3 facing = _lastMovementDirection;
  // A stretch straight up (a ladder, a climbing wall) has no heading of its own: facing it would
  // lay the racer on its back, and its clips would carry it backwards; the last heading stays.
  Vec3 d = movementData.MoveDirection;
  bool upright = d.x * d.x + d.z * d.z < kVerticalShare * kVerticalShare * d.SqrMagnitude();
  if (a->moveType != MoveType::climbUp && a->moveType != MoveType::rope && !upright) {
    facing = d;
    _lastMovementDirection = facing;
  }
  // One write for both: every write walks the racer's whole hierarchy (all its models). A zero
  // direction (an unauthored straight-line stage) keeps the racer's facing.
  engine::Quat rotation = facing.SqrMagnitude() > 0.0f ? engine::Quat::LookRotation(facing) : root.Rotation();
  root.SetPositionAndRotation(root.Position() + movementData.MoveDistance, rotation);
}

engine::Routine AnimController::ChangeAnim(MoveType newMoveType) {
  if (!isRagdollActive) {
    float wait = 0.0f;
    if (Anims::AnimationBase* old = currentAnim.Get()) {
      old->EndAnim(newMoveType != MoveType::swing);
      wait = old->endDuration;
    }
    co_await engine::Seconds(wait);
  }
  Anims::AnimationBase* next = FindAnim(newMoveType);
  if (!next) {
    engine::Log::Warning("{}: no movement animation for move type \"{}\"; keeping the current one", Owner().Name(),
                         MoveTypeName(newMoveType));
    next = currentAnim.Get();
    if (!next) co_return;
  }
  currentAnim = next;
  next->StartAnim();
  co_await engine::Until([this] {
    Anims::AnimationBase* c = currentAnim.Get();
    return c == nullptr || c->isReady;
  });
  currentMoveType = newMoveType;
}

void AnimController::SetMoveType(MoveType newMoveType, Vec3 /*moveDirection*/) {
  StartRoutine(ChangeAnim(newMoveType));
}

void AnimController::StartDance(int danceId) {
  if (currentMoveType == MoveType::dance) return;
  currentMoveType = MoveType::dance;
  if (engine::Animator* a = anim.Get()) a->SetFloat(AV::DanceId, static_cast<float>(danceId));
  StartRoutine(ChangeAnim(MoveType::dance));
}

void AnimController::StartLoseDance() { StartDance(engine::Random::Range(15, 20)); }

void AnimController::AddRagdollForce(Vec3 force) {
  if (isRagdollActive) return;
  if (RaceState::IsBonusLevel()) onBonusKnockOut.Invoke(*this);
  isRagdollActive = true;
  EnableRagdoll(force);
}

void AnimController::EnableRagdoll(Vec3 force) {
  SetInnerState(false);
  engine::Rigidbody* p = pelvis.Get();
  if (p) p->Owner().SetActive(true);
  if (engine::Ragdoll* kit = _ragdoll.Get()) {
    kit->EnableRagdoll(force * kRagdollForceShare);
  } else if (p) {
    // Without a kit the pelvis goes limp alone, as a free body, and takes the push (mass ignored).
    p->SetKinematic(false);
    p->AddForce(force * kRagdollForceShare, engine::ForceMode::VelocityChange);
  }
  StartRoutine(HideBodyLater());
}

engine::Routine AnimController::HideBodyLater() {
  co_await engine::Seconds(kBonusBodySeconds);
  if (!RaceState::IsBonusLevel()) co_return;
  if (engine::Rigidbody* p = pelvis.Get()) p->Owner().SetActive(false);
}

void AnimController::DisableRagdoll() {
  if (CharacterBase* c = _character.Get()) c->ResetPlayer();
  if (engine::Rigidbody* p = pelvis.Get()) {
    p->Owner().SetActive(true);
    if (!_ragdoll) {
      p->SetVelocity(Vec3::Zero());
      p->SetAngularVelocity(Vec3::Zero());
      p->SetKinematic(true);
      p->GetTransform().SetLocalRotation(engine::Quat::Identity());
    }
    p->GetTransform().SetLocalPosition(pelvisLocalPosition);
  }
  if (engine::Ragdoll* kit = _ragdoll.Get()) kit->DisableRagdoll();
  isRagdollActive = false;
}

void AnimController::CancelMoves() {
  // A ride or climb still playing (a racer knocked down mid-ride ends it without EndAnim) would
  // go on moving the racer from wherever the respawn put it.
  for (const auto& ref : anims)
    if (Anims::AnimationBase* a = ref.Get()) a->Cancel();
}

void AnimController::ReSpawnPlayer(MoveType moveType) {
  CancelMoves();
  DisableRagdoll();
  ResetRigid();
  if (Anims::AnimationBase* a = FindAnim(moveType)) currentAnim = a;
  currentMoveType = moveType;
  if (Anims::AnimationBase* a = currentAnim.Get()) {
    UpdateLayer(a->layerIndex);
    a->isReady = true;
  }
  engine::Animator* animator = anim.Get();
  if (animator) {
    animator->SetFloat(AV::DanceId, -1.0f);
    animator->SetFloat(AV::Forward, 0.0f);
    animator->SetFloat(AV::Turn, 0.0f);
  }
  SetInnerState(true);
  if (moveType == MoveType::run) {
    ResetBoolVariables();
    if (animator) animator->SetTrigger(AV::Finish);
  } else if (animator) {
    animator->Play(AV::IdleState, 0);
  }
}

void AnimController::ResetAnim() {
  UpdateLayer(0);
  StopAllRoutines();
  CancelMoves();
  ResetRigid();
  if (engine::Animator* a = anim.Get()) {
    a->SetFloat(AV::DanceId, -1.0f);
    a->SetFloat(AV::Forward, 0.0f);
    a->SetFloat(AV::Turn, 0.0f);
  }
  ResetBoolVariables();
  if (engine::Animator* a = anim.Get()) a->SetTrigger(AV::Finish);
  StartRoutine(ChangeAnim(MoveType::run));
  DisableRagdoll();
  SetInnerState(true);
}

void AnimController::SetInnerState(bool state) {
  if (engine::CapsuleCollider* capsule = innerCapsule.Get()) capsule->SetEnabled(state);
  if (engine::Rigidbody* body = innerRigid.Get()) body->SetKinematic(!state);
}

void AnimController::ResetRigid() {
  engine::Rigidbody* body = rigid.Get();
  if (!body) return;
  body->SetVelocity(Vec3::Zero());
  body->SetAngularVelocity(Vec3::Zero());
  body->SetKinematic(true);
}

void AnimController::ResetBoolVariables() {
  engine::Animator* a = anim.Get();
  if (!a) return;
  for (int id : AV::BoolParameters) a->SetBool(id, false);
}

void AnimController::UpdateLayer(int activeLayerIndex) {
  engine::Animator* a = anim.Get();
  if (!a) return;
  for (int i = 0; i < LAYERCOUNT; ++i) a->SetLayerWeight(i, 0.0f);
  a->SetLayerWeight(activeLayerIndex, 1.0f);
}

void AnimController::SetTurn(Vec3 lookPosition) {
  engine::Animator* animator = anim.Get();
  if (!animator) return;
  Vec3 v = lookPosition - GetTransform().Position();
  Vec3 f = GetTransform().Forward();
  float a = DotVertical(f, v);
  // Left-handed world: a look point to the right gives f x v a positive y.
  float s = engine::Cross(f, v).y > 0.0f ? 1.0f - a : -(1.0f - a);
  float target = engine::Clamp(s * kTurnGain, -1.0f, 1.0f);
  float turn = animator->GetFloat(AV::Turn);
  animator->SetFloat(AV::Turn, engine::Lerp(turn, target, 2.0f * engine::Time::DeltaTime()));
}

float AnimController::DotVertical(Vec3 a, Vec3 b) {
  Vec3 ha = Vec3{a.x, 0.0f, a.z}.Normalized();
  Vec3 hb = Vec3{b.x, 0.0f, b.z}.Normalized();
  return engine::Dot(ha, hb);
}

float AnimController::GetAnimForward() const {
  Anims::AnimationBase* a = currentAnim.Get();
  return a && a->isReady ? a->forward : 0.0f;
}

float AnimController::GetForward() const {
  engine::Animator* a = anim.Get();
  return a ? a->GetFloat(AV::Forward) : 0.0f;
}

void AnimController::UpdateForward(float forward) {
  if (engine::Animator* a = anim.Get()) a->SetFloat(AV::Forward, forward);
}

Anims::AnimationBase* AnimController::FindAnim(MoveType type) const {
  for (const auto& ref : anims)
    if (Anims::AnimationBase* a = ref.Get(); a && a->moveType == type) return a;
  return nullptr;
}

CharacterBase* AnimController::Character() const { return _character.Get(); }
ActorControllerBase* AnimController::Actor() const { return _actor.Get(); }
