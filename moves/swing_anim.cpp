/*
 * Carries a racer over a swing by taps and forces, with swingState deciding which tap, contact or
 * loop has an effect. StartAnim opens the isReady gate after startDuration; a first Jump throws
 * the body, and a swing contact in OnCollisionEnter turns the flight into a catch. While the racer
 * hangs, Update places the root at the swing and a routine times the pose, until a second Jump
 * throws it off and a ground contact hands over to the run. The take-off height decides both
 * failure and landing.
 */
#include "moves/swing_anim.h"

#include "characters/animator_vocabulary.h"
#include "engine/animator/animator.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/time/time.h"
#include "levels/stage_tags.h"
#include "levels/swing_motion.h"

namespace Anims {

namespace AV = AnimatorVocabulary;

namespace {
constexpr float kEaseSeconds = 0.3f;
constexpr float kEaseStep = 0.02f;
constexpr float kLoopDelay = 1.2f;
constexpr float kDieSeconds = 0.65f;
// Share per second by which the hang height closes in on the hands' own height.
constexpr float kHangGripRate = 10.0f;
}  // namespace

float SwingAnim::Remap(float value, float from1, float to1, float from2, float to2) {
  return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
}

float SwingAnim::ModelHeight() const { return GetTransform().Position().y; }

engine::Vec3 SwingAnim::Forward() const { return Root().Forward(); }

// The raw _motion pointer is handed out only while the component behind it still exists, so a
// destroyed swing reads as null.
const SwingMotion* SwingAnim::Motion() const { return _animationScript.Get() ? _motion : nullptr; }

void SwingAnim::ResetRigid() {
  engine::Rigidbody* body = rigid.Get();
  if (!body) return;
  body->SetVelocity({});
  body->SetAngularVelocity({});
  body->SetKinematic(true);
}

void SwingAnim::SetColliders(bool state) {
  for (const auto& ref : handColliders)
    if (engine::Collider* c = ref.Get()) c->SetEnabled(state);
}

void SwingAnim::StartAnim() {
  isReady = false;
  rootMotion = false;
  // Routines of an earlier swing must end first: a Die still waiting would later clear isReady,
  // and an old jump loop would go on pulling the body down.
  StopAllRoutines();
  ResetRigid();
  swingState = SwingState::Waiting;
  _failed = false;
  if (MoveHost* host = Control()) host->SetInnerState(false);
  SetColliders(true);
  StartRoutine(ChangeAnim());
  StartRoutine(WaitStart());
  StartRoutine(Test());
  Report(MoveEvent::Started);
}

engine::Routine SwingAnim::WaitStart() {
  co_await engine::Seconds(startDuration);
  isReady = true;
}

engine::Routine SwingAnim::Test() {
  float timer = kEaseSeconds;
  engine::Animator* a = anim.Get();
  float f = a ? a->GetFloat(AV::Forward) : 0.0f;
  while (timer > 0.0f && f > 0.0f) {
    f -= kEaseStep;
    if (engine::Animator* now = anim.Get()) now->SetFloat(AV::Forward, f);
    timer -= engine::Time::DeltaTime();
    co_await engine::EndOfFrame();
  }
}

void SwingAnim::Jump() {
  if (!isReady) return;
  if (swingState == SwingState::Waiting) {
    SetBool(AV::StartSwing, true);
    swingState = SwingState::Jumping;
    rootMotion = true;
    StartRoutine(JumpToSwing());
  } else if (swingState == SwingState::OnSwing) {
    JumpFromSwing();
  }
}

void SwingAnim::MakeDynamic() {
  if (engine::Rigidbody* body = rigid.Get()) body->SetKinematic(false);
}

void SwingAnim::Throw(float force) {
  if (engine::Rigidbody* body = rigid.Get()) body->AddForce((Forward() + engine::Vec3::Up()) * force);
}

engine::Routine SwingAnim::JumpToSwing() {
  // A body turned dynamic takes forces once the world has rebuilt it, at its next step.
  MakeDynamic();
  co_await engine::NextPhysicsStep();
  // Taken before the throw, so that it is the take-off height; the jump off the swing is measured
  // against it too.
  _safePosition = ModelHeight();
  Throw(kJumpForce);
  while (swingState != SwingState::OnSwing) {
    // The Jumping test lets this branch run once, as the state changes inside it; the loop goes on
    // and keeps pulling the failed racer down.
    if (ModelHeight() < _safePosition && swingState == SwingState::Jumping) {
      SetBool(AV::IsFalling, true);
      swingState = SwingState::Falling;
      StartRoutine(Die());
    }
    if (engine::Rigidbody* body = rigid.Get()) body->AddForce(engine::Vec3::Down() * kFallForce);
    co_await engine::EndOfFrame();
  }
}

void SwingAnim::OnCollisionEnter(const engine::Collision& collision) {
  if (!isReady) return;
  if (collision.CompareTag(Tags::Swing) && swingState == SwingState::Jumping && collision.gameObject) {
    engine::GameObject& other = *collision.gameObject;
    engine::CapsuleCollider* capsule = other.GetComponentInChildren<engine::CapsuleCollider>();
    _activeSwing = capsule ? &capsule->Owner() : &other;
    SwingMotion* motion = other.GetComponentInParent<SwingMotion>();
    _motion = motion;
    _animationScript = dynamic_cast<engine::Component*>(motion);
    CatchSwing();
  }
  // Touching a deck while still Jumping is no landing, and a catch made just above has already
  // moved the state to OnSwing.
  if (swingState == SwingState::Falling && collision.CompareTag(Tags::Ground)) Ground();
}

void SwingAnim::CatchSwing() {
  swingState = SwingState::OnSwing;
  engine::Vec3 hands;
  const bool gripped = HandsPosition(hands);
  _hangHeight = gripped ? engine::Dot(hands - Root().Position(), Root().Up()) : actorPositionOffset.y;
  _hangReach = gripped ? engine::Dot(hands - Root().Position(), Root().Forward()) : actorPositionOffset.z;
  StartRoutine(SwingLoop());
  ResetRigid();
  SetBool(AV::OnSwing, true);
  Report(MoveEvent::Caught);
}

void SwingAnim::Update() {
  if (isReady && swingState == SwingState::OnSwing) FollowSwing();
}

void SwingAnim::FollowSwing() {
  engine::GameObject* swing = _activeSwing.Get();
  if (!swing) return;
  engine::Transform& root = Root();
  // The hands as the last pose left them: the hang height and reach ease onto where the hands
  // are, so each model's hands, long arms or short, held up or ahead of the face, close on the bar.
  engine::Vec3 hands;
  if (HandsPosition(hands)) {
    const engine::Vec3 fromRoot = hands - root.Position();
    // At 60 frames a second the share is 10 / 60, so about a sixth of the remaining gap closes per
    // frame. Measuring from the root keeps the racer's own movement out of it.
    const float ease = kHangGripRate * engine::Time::DeltaTime();
    _hangHeight = engine::Lerp(_hangHeight, engine::Dot(fromRoot, root.Up()), ease);
    _hangReach = engine::Lerp(_hangReach, engine::Dot(fromRoot, root.Forward()), ease);
  }
  // Reverses the measurement: with the hands 1.8 above the root, the root goes 1.8 below the swing
  // and the hands meet it.
  root.SetPosition(swing->GetTransform().Position() - root.Up() * _hangHeight - root.Forward() * _hangReach);
}

engine::Routine SwingAnim::SwingLoop() {
  co_await engine::Seconds(kLoopDelay);
  while (swingState == SwingState::OnSwing) {
    UpdateSwingAnim();
    co_await engine::EndOfFrame();
  }
}

void SwingAnim::UpdateSwingAnim() {
  engine::Animator* a = anim.Get();
  // The time is set only once the animator has reached the loop state, so that Play does not cut
  // off the clips before it. A swing position of 0.5 gives 0.85.
  if (!a || !a->GetCurrentStateInfo(layerIndex).IsName(AV::SwingLoopState)) return;
  const SwingMotion* motion = Motion();
  a->Play(AV::SwingLoopState, layerIndex, LoopTime(motion ? motion->GetSwingPosition() : 1.0f));
}

// Falling ends the hang in Update and SwingLoop, makes further taps do nothing and lets a ground
// contact reach Ground.
void SwingAnim::JumpFromSwing() {
  swingState = SwingState::Falling;
  SetBool(AV::OnSwing, false);
  StartRoutine(JumpToGround());
}

engine::Routine SwingAnim::JumpToGround() {
  MakeDynamic();
  co_await engine::NextPhysicsStep();
  Throw(kJumpOffForce);
  bool die = false;
  while (swingState != SwingState::Grounded) {
    // With a take-off height of 2, failure begins below 1.25, while Ground accepts a landing down
    // to 1.5. The flag keeps the loop, which runs on after a failure, from starting Die again.
    if (ModelHeight() < _safePosition - kFailDepth && !die) {
      SetBool(AV::IsFalling, true);
      die = true;
      StartRoutine(Die());
    }
    if (engine::Rigidbody* body = rigid.Get()) body->AddForce(engine::Vec3::Down() * kFallForce);
    co_await engine::EndOfFrame();
  }
}

void SwingAnim::Ground() {
  // A racer that has failed falls on until it respawns: touching a deck on the way is no landing.
  if (_failed || ModelHeight() < _safePosition - kLandDepth) return;
  swingState = SwingState::Grounded;
  rootMotion = false;
  SetBool(AV::StartSwing, false);
  SetBool(AV::OnSwing, false);
  SetBool(AV::IsFalling, false);
  SetTrigger(AV::Finish);
  ResetRigid();
  MoveHost* host = Control();
  if (!host) return;
  host->SetInnerState(true);
  engine::Transform& root = Root();
  root.SetPosition(host->ReturnToPath());
  Report(MoveEvent::Ended);
  host->ChangeMove(MoveType::run, root.Forward());
}

// Sets _failed before the wait, so that Ground refuses contacts during the fall. Afterwards the
// state is Waiting but isReady is false, so taps do nothing until StartAnim has run and
// startDuration has passed.
engine::Routine SwingAnim::Die() {
  _failed = true;
  Report(MoveEvent::Missed);
  if (MoveHost* host = Control()) host->Fail({});
  co_await engine::Seconds(kDieSeconds);
  swingState = SwingState::Waiting;
  isReady = false;
}

void SwingAnim::EndAnim(bool /*resetForward*/) {
  isReady = false;
  SetBool(AV::OnSwing, false);
  SetBool(AV::StartSwing, false);
  SetBool(AV::IsFalling, false);
  ResetRigid();
  AnimationBase::Stop();
  SetColliders(false);
}

// Unlike EndAnim, this also returns the state to Waiting, so Update no longer places the racer at
// the swing.
void SwingAnim::Cancel() {
  RootMotionAnim::Cancel();
  swingState = SwingState::Waiting;
  _failed = false;
  ResetRigid();
  SetColliders(false);
}

}  // namespace Anims
