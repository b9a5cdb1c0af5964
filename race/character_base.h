#pragma once
// One character model of a racer (a child of the racer). The selected model does the visible
// work: its AnimController switches movement animations, its inner body (the model's first
// child, with a capsule and a rigid body) is what touches obstacles while the racer is upright.

#include <memory>

#include "engine/scene/component.h"

namespace engine {
class Animator;
class MeshRenderer;
class Rigidbody;
class Texture;
}  // namespace engine
class AnimController;

class CharacterBase : public engine::Component {
 public:
  // Authored.
  /// The model's id; PlayerData::characterTypeId refers to it.
  int characterId = 0;
  engine::Ref<AnimController> animController;
  /// Shows the model; its material carries the shirt texture.
  engine::Ref<engine::MeshRenderer> meshRenderer;

  /// The inner body's sideways offset on the track (its local x).
  float PositionOffset() const { return _positionOffset; }
  /// Also puts the inner body at local (offset, 0, 0).
  void SetPositionOffset(float offset);

  engine::GameObject* InnerBody() const { return _innerBody.Get(); }
  engine::Rigidbody* InnerRigidbody() const;
  engine::Animator* GetAnimator() const;

  /// Shows or hides the model: every part of a character body, else its mesh renderer.
  void SetVisible(bool visible);
  /// Puts the shirt on the model's body material.
  void SetShirtTexture(std::shared_ptr<engine::Texture> texture);

  /// Puts the inner body back upright at its lane: still, at (offset, 0, 0), not kinematic.
  void ResetPlayer();

  /// Finds the inner body, its rigid body and the animator; takes the offset from the inner body.
  void Awake() override;

 private:
  engine::Ref<engine::GameObject> _innerBody;
  engine::Ref<engine::Rigidbody> _rigidbody;
  engine::Ref<engine::Animator> _animator;
  float _positionOffset = 0.0f;
};
