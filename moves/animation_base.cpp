/*
 * Holds what the movement animations share: finding the racer, body and animator, publishing the
 * forward factor and taking over the animator layer. StartTimed runs the crossfade and the ready
 * timer side by side, and Cancel stops both.
 */
#include "moves/animation_base.h"

#include "engine/animator/animator.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"
#include "characters/animator_vocabulary.h"
#include "characters/character_model.h"

namespace Anims {

namespace {
constexpr float kCrossfadeSeconds = 0.5f;
}

void AnimationBase::Awake() {
  control_ = GetComponentInParent<MoveHost>();
  // The Ref tracks the same object as the raw host pointer, and Control() hands that pointer out
  // only while the Ref is alive.
  controlObject_ = dynamic_cast<engine::Component*>(control_);
  rigid = GetComponentInParent<engine::Rigidbody>();
  anim = GetComponent<engine::Animator>();
  // The climbing and riding moves read the animator's root motion; nothing else applies it.
  if (engine::Animator* a = anim.Get()) a->SetApplyRootMotion(true);
}

void AnimationBase::Move() {
  forward = 1.0f;
  PublishForward();
}

void AnimationBase::Stop() {
  forward = 0.0f;
  PublishForward();
}

void AnimationBase::PublishForward() {
  if (engine::Animator* a = anim.Get()) a->SetFloat(AnimatorVocabulary::Forward, forward);
}

engine::Routine AnimationBase::ReadyAfter(float seconds) {
  co_await engine::Seconds(seconds);
  isReady = true;
}

void AnimationBase::StartTimed() {
  // Cleared before the routines start. The timer does not wait for the fade, so with a
  // startDuration of 0.2 the move is ready while the layers still mix.
  isReady = false;
  StartRoutine(ChangeAnim());
  StartRoutine(ReadyAfter(startDuration));
}

void AnimationBase::Cancel() {
  // This also ends a running crossfade, leaving the layer weights where it had got to.
  StopAllRoutines();
  isReady = false;
}

engine::Transform& AnimationBase::Root() const {
  if (MoveHost* host = Control()) return host->MoveRoot();
  engine::Transform* parent = GetTransform().Parent();
  return parent ? *parent : GetTransform();
}

void AnimationBase::SetBool(int id, bool value) {
  if (engine::Animator* a = anim.Get()) a->SetBool(id, value);
}

void AnimationBase::SetTrigger(int id) {
  if (engine::Animator* a = anim.Get()) a->SetTrigger(id);
}

bool AnimationBase::HandsPosition(engine::Vec3& out) const {
  CharacterModel* model = static_cast<CharacterModel*>(model_.Get());
  // The model is looked up again only while none is remembered or the remembered one is gone.
  if (!model && (model = GetComponent<CharacterModel>())) model_ = engine::Ref<engine::Component>(*model);
  engine::Transform* left = model ? model->Joint(CharacterJoint::HandLeft) : nullptr;
  engine::Transform* right = model ? model->Joint(CharacterJoint::HandRight) : nullptr;
  if (!left || !right) return false;
  out = (left->Position() + right->Position()) * 0.5f;
  return true;
}

void AnimationBase::Report(MoveEvent event) {
  if (MoveHost* host = Control()) host->OnMoveEvent(moveType, event);
}

engine::Routine AnimationBase::ChangeAnim() {
  engine::Animator* a = anim.Get();
  if (!a) co_return;
  // The layer that shows now is the one at exactly full weight; while another fade is still
  // mixing two layers there is none, and the new layer simply takes over.
  int old = -1;
  for (int i = 0; i < totalIndexCount; ++i) {
    if (i != layerIndex && a->GetLayerWeight(i) == 1.0f) {
      old = i;
      break;
    }
  }
  if (old < 0) {
    a->SetLayerWeight(layerIndex, 1.0f);
    co_return;
  }
  float w = 0.0f;
  float fadeTime = kCrossfadeSeconds;
  while (true) {
    // Fetched anew each round, because the animator may have gone during the wait.
    a = anim.Get();
    if (!a) co_return;
    if (fadeTime <= 0.0f) {
      // The closing weights are set to exactly 1 and 0, since the next crossfade finds the showing
      // layer by comparing with exactly 1.
      a->SetLayerWeight(layerIndex, 1.0f);
      a->SetLayerWeight(old, 0.0f);
      co_return;
    }
    a->SetLayerWeight(layerIndex, w);
    a->SetLayerWeight(old, 1.0f - w);
    float dt = engine::Time::DeltaTime();
    // The rate of 2 per second fills the weight in kCrossfadeSeconds (0.5 s), so the two must
    // change together; after 0.25 s both layers stand at about 0.5.
    w += 2.0f * dt;
    fadeTime -= dt;
    co_await engine::EndOfFrame();
  }
}

}  // namespace Anims
