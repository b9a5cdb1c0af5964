#include "race/character_base.h"

#include "engine/animator/animator.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "race/anim_controller.h"

void CharacterBase::Awake() {
  engine::Transform& t = GetTransform();
  if (t.ChildCount() > 0) {
    engine::GameObject& inner = t.GetChild(0)->Owner();
    _innerBody = &inner;
    _rigidbody = inner.GetComponent<engine::Rigidbody>();
    SetPositionOffset(inner.GetTransform().LocalPosition().x);
  }
  _animator = GetComponent<engine::Animator>();
  if (!animController) animController = GetComponent<AnimController>();
}

void CharacterBase::SetPositionOffset(float offset) {
  _positionOffset = offset;
  if (engine::GameObject* inner = _innerBody.Get()) inner->GetTransform().SetLocalPosition({offset, 0, 0});
}

void CharacterBase::ResetPlayer() {
  if (engine::Rigidbody* body = _rigidbody.Get()) {
    body->SetVelocity(engine::Vec3::Zero());
    body->SetAngularVelocity(engine::Vec3::Zero());
  }
  if (engine::GameObject* inner = _innerBody.Get()) {
    inner->GetTransform().SetLocalPosition({_positionOffset, 0, 0});
    inner->GetTransform().SetLocalRotation(engine::Quat::Identity());
  }
  if (engine::Rigidbody* body = _rigidbody.Get()) body->SetKinematic(false);
}
