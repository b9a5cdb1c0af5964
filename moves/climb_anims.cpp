// The climbing moves: across a wall, up a wall, up a ladder.

#include "characters/animator_vocabulary.h"
#include "engine/time/time.h"
#include "moves/climb_forward_anim.h"
#include "moves/climb_up_anim.h"
#include "moves/ladder_anim.h"

namespace Anims {

namespace AV = AnimatorVocabulary;

// ---- Across a wall.

void ClimbForwardAnim::StartAnim() {
  isReady = false;
  StartRoutine(ChangeAnim());
  SetBool(AV::IsForwardClimb, true);
  rootMotion = true;
  // The handle is kept so that EndAnim can stop the entry if the climb is left before
  // startDuration is over.
  _start = StartRoutine(WaitStart());
  Report(MoveEvent::Started);
}

engine::Routine ClimbForwardAnim::WaitStart() {
  co_await engine::Seconds(startDuration);
  isReady = true;
  // Root motion goes off before the snap, so the clip adds nothing more once the racer is on the
  // path.
  rootMotion = false;
  SnapToPath();
}

void ClimbForwardAnim::EndAnim(bool /*resetFoward*/) {
  // Leaving during the climb-on: the entry's own hand-back must not fire later.
  StopRoutine(_start);
  isReady = false;
  SetBool(AV::IsForwardClimb, false);
  AnimationBase::Stop();
  // EndAnim returns at once; the climb-off plays out in this routine, and the host hears Ended
  // only endDuration seconds later.
  StartRoutine(WaitFinish());
}

engine::Routine ClimbForwardAnim::WaitFinish() {
  // Set afresh: WaitStart has cleared the flag after a full climb-on, while a climb left early
  // still has it on.
  rootMotion = true;
  co_await engine::Seconds(endDuration);
  rootMotion = false;
  SnapToPath();
  Report(MoveEvent::Ended);
}

// ---- Up a wall.

void ClimbUpAnim::StartAnim() {
  isReady = false;
  StartRoutine(ChangeAnim());
  SetBool(AV::IsUpClimb, true);
  _start = StartRoutine(ReadyAfter(startDuration));
  Report(MoveEvent::Started);
}

void ClimbUpAnim::EndAnim(bool /*resetFoward*/) {
  StopRoutine(_start);
  isReady = false;
  SetBool(AV::IsUpClimb, false);
  AnimationBase::Stop();
  StartRoutine(WaitFinish());
}

engine::Routine ClimbUpAnim::WaitFinish() {
  rootMotion = true;
  co_await engine::Seconds(endDuration);
  rootMotion = false;
  // The path point is taken once, where the clip left the racer. Asking for it also stores the
  // racer's new distance in the stage, so that is settled before the pull begins.
  engine::Vec3 p = PathPoint();
  StartRoutine(NextPosition(p));
  // Ended goes out without waiting for the pull, which runs on in its own routine.
  Report(MoveEvent::Ended);
}

// ---- Up a ladder.

void LadderAnim::StartAnim() {
  isReady = false;
  rootMotion = true;
  SetBool(AV::OnLadder, true);
  StartRoutine(ChangeAnim());
  _start = StartRoutine(WaitStart());
  Report(MoveEvent::Started);
}

engine::Routine LadderAnim::WaitStart() {
  co_await engine::Seconds(startDuration);
  isReady = true;
  // No snap here, unlike the wall crossing: the body stays where the step-on clip left it.
  rootMotion = false;
}

void LadderAnim::EndAnim(bool /*resetFoward*/) {
  StopRoutine(_start);
  isReady = false;
  SetBool(AV::OnLadder, false);
  AnimationBase::Stop();
  StartRoutine(WaitFinish());
}

engine::Routine LadderAnim::WaitFinish() {
  rootMotion = true;
  co_await engine::Seconds(endDuration);
  rootMotion = false;
  SetTrigger(AV::Finish);
  SnapToPath();
  Report(MoveEvent::Ended);
}

}  // namespace Anims
