#include "moves/rope_anim.h"

#include "characters/animator_vocabulary.h"
#include "characters/character_model.h"
#include "engine/scene/game_object.h"
#include "engine/time/time.h"
#include "levels/stage_script.h"
#include "moves/rope_spawn.h"

namespace Anims {

namespace AV = AnimatorVocabulary;

RopeSpawn* RopeAnim::HeldRope() const { return _rope.Get(); }

void RopeAnim::StartAnim() {
  isReady = false;
  StartRoutine(ChangeAnim());
  _start = StartRoutine(ReadyAfter(startDuration));
  SetBool(AV::OnRope, true);
  Grab();
  Report(MoveEvent::Started);
}

void RopeAnim::EndAnim(bool /*resetForward*/) {
  StopRoutine(_start);
  isReady = false;
  SetBool(AV::OnRope, false);
  AnimationBase::Stop();
  LetGo();
  StartRoutine(WaitFinish());
}

void RopeAnim::Cancel() {
  RootMotionAnim::Cancel();
  LetGo();
}

engine::Routine RopeAnim::WaitFinish() {
  rootMotion = true;
  co_await engine::Seconds(endDuration);
  rootMotion = false;
  engine::Vec3 p = PathPoint();
  StartRoutine(NextPosition(p));
  Report(MoveEvent::Ended);
}

const engine::Transform& RopeAnim::Hands() const {
  if (CharacterModel* model = GetComponent<CharacterModel>())
    if (engine::Transform* hand = model->Joint(CharacterJoint::HandRight)) return *hand;
  return GetTransform();
}

void RopeAnim::Grab() {
  LetGo();
  MoveHost* host = Control();
  StageScript* stage = host ? host->MoveStage() : nullptr;
  RopeSpawn* rope = stage ? stage->GetComponentInChildren<RopeSpawn>() : nullptr;
  if (!rope) return;
  rope->Hold(Hands(), host->IsPlayer());
  _rope = rope;
}

void RopeAnim::LetGo() {
  if (RopeSpawn* rope = _rope.Get()) rope->Release(Hands());
  _rope = nullptr;
}

}  // namespace Anims
