/*
 * Caches the model's first child as the inner body, along with its rigid body and the animator,
 * then moves, resets, hides and dresses the model through those references. Awake must run first,
 * since the other methods skip whatever reference is empty. The stored sideways offset is the
 * shared state: ResetPlayer returns the body to it.
 */
#include "race/character_base.h"

#include "engine/animator/animator.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/render/mesh_renderer.h"
#include "race/anim_controller.h"
#include "characters/character_model.h"

void CharacterBase::Awake() {
  engine::Transform& t = GetTransform();
  if (t.ChildCount() > 0) {
    engine::GameObject& inner = t.GetChild(0)->Owner();
    _innerBody = &inner;
    _rigidbody = inner.GetComponent<engine::Rigidbody>();
    // Reading x and writing it back also zeroes the body's local y and z, so any authored height
    // or depth is dropped here.
    SetPositionOffset(inner.GetTransform().LocalPosition().x);
  }
  _animator = GetComponent<engine::Animator>();
  if (!animController) animController = GetComponent<AnimController>();
}

void CharacterBase::SetPositionOffset(float offset) {
  // Stored even without an inner body, so PositionOffset still reports it.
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

void CharacterBase::SetVisible(bool visible) {
  if (CharacterModel* model = GetComponent<CharacterModel>())
    model->SetVisible(visible);
  else if (engine::MeshRenderer* r = meshRenderer.Get())
    r->SetEnabled(visible);
}

void CharacterBase::SetShirtTexture(std::shared_ptr<engine::Texture> texture) {
  if (CharacterModel* model = GetComponent<CharacterModel>()) {
    model->SetShirtTexture(std::move(texture));
  } else if (engine::MeshRenderer* r = meshRenderer.Get()) {
    // This changes the material object itself, so whatever else holds the same material shows the
    // shirt too.
    if (const auto& material = r->SharedMaterial()) material->SetMainTexture(std::move(texture));
  }
}

engine::Rigidbody* CharacterBase::InnerRigidbody() const { return _rigidbody.Get(); }
engine::Animator* CharacterBase::GetAnimator() const { return _animator.Get(); }
