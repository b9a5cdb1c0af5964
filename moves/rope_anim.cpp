/*
 * Hangs the racer on its stage's rope and lets it go again. StartAnim takes hold through Grab,
 * while EndAnim, Cancel and OnDisable all release through LetGo, so the rope is not left following
 * a racer that has gone. The enabled moves also keep themselves in one shared list, which ropes
 * read to find racers nearby.
 */
#include "moves/rope_anim.h"

#include <algorithm>

#include "characters/animator_vocabulary.h"
#include "characters/character_model.h"
#include "engine/scene/game_object.h"
#include "engine/time/time.h"
#include "levels/stage_script.h"
#include "moves/rope_spawn.h"

namespace Anims {

namespace AV = AnimatorVocabulary;

RopeSpawn* RopeAnim::HeldRope() const { return _rope.Get(); }

std::vector<RopeAnim*>& RopeAnim::EnabledList() {
  static std::vector<RopeAnim*> enabled;
  return enabled;
}

// The list holds plain pointers, so an entry must not outlive its object.
RopeAnim::~RopeAnim() { std::erase(EnabledList(), this); }

void RopeAnim::OnEnable() {
  if (std::find(EnabledList().begin(), EnabledList().end(), this) == EnabledList().end()) EnabledList().push_back(this);
}

void RopeAnim::OnDisable() {
  std::erase(EnabledList(), this);
  LetGo();
}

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
  // The rope is freed before the dismount begins, so its end does not trail the racer through the
  // clip.
  LetGo();
  StartRoutine(WaitFinish());
}

void RopeAnim::Cancel() {
  RootMotionAnim::Cancel();
  // A cancelled move lets go but starts no dismount and reports no end.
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

// Grab and LetGo must get the same transform here, since the rope tells its grips apart by
// address.
const engine::Transform& RopeAnim::Hands() const {
  if (CharacterModel* model = GetComponent<CharacterModel>())
    if (engine::Transform* hand = model->Joint(CharacterJoint::HandRight)) return *hand;
  return GetTransform();
}

void RopeAnim::Grab() {
  // Drops any earlier grip first, so that one move holds one rope at most.
  LetGo();
  MoveHost* host = Control();
  StageScript* stage = host ? host->MoveStage() : nullptr;
  RopeSpawn* rope = stage ? stage->GetComponentInChildren<RopeSpawn>() : nullptr;
  // With no host, stage or rope the move still runs, only with nothing held.
  if (!rope) return;
  rope->Hold(Hands(), host->IsPlayer());
  _rope = rope;
}

void RopeAnim::LetGo() {
  if (RopeSpawn* rope = _rope.Get()) rope->Release(Hands());
  _rope = nullptr;
}

}  // namespace Anims
