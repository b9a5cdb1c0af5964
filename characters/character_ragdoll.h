#pragma once
// The limp body of a character model. The rig's own joint objects carry the ragdoll's rigid
// bodies, so while the ragdoll is on, the physics world moves the visible parts directly and
// nothing copies poses per frame:
//
//   Pelvis (the trunk: its box is the body part, the chest rides on it) ─┬─ Head
//                                                                        ├─ UpperArm ─ LowerArm (+ hand)
//                                                                        └─ UpperLeg ─ LowerLeg (+ foot)
//
// Ten bodies, nine CharacterJoints. Off, every body, collider and joint is disabled, so an upright
// racer's ragdoll is out of the physics world and costs it nothing. On, the CharacterPose stands
// aside (it also steps the animator), the bodies start with the pose the model shows and the
// joints take that pose as the middle of their limits. The bones collide as boxes (the head as a
// sphere), which come to rest where capsules and balls would roll on; they sit on one layer that
// should ignore itself, so a pose whose limbs overlap the trunk starts no fight between them.

#include <array>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "characters/character_rig.h"

namespace engine {
class CharacterJoint;
class Collider;
class Rigidbody;
}  // namespace engine
struct CharacterDefinition;
class CharacterModel;
class CharacterPose;

class CharacterRagdoll : public engine::Component {
 public:
  static constexpr int kBodyCount = 10;

  /// Bodies dynamic and jointed from the pose shown now; then the pelvis' velocity changes by
  /// `pelvisVelocityChange` (mass ignored). While already on, only the push is applied. A
  /// non-finite push is refused with a warning.
  void Enable(engine::Vec3 pelvisVelocityChange);
  /// Bodies, colliders and joints out of the world, the bones back at their rest offsets and the
  /// pose in charge again.
  void Disable();
  bool IsActive() const { return active_; }

  /// The trunk's body, the first of Body(0 … kBodyCount − 1); null once destroyed.
  engine::Rigidbody* Pelvis() const { return Body(0); }
  engine::Rigidbody* Body(int index) const;
  /// The rig joint a body sits on.
  static CharacterJoint BodyJoint(int index);
  /// The joint tying body `index` (1 …) to its parent body; null for the pelvis.
  engine::CharacterJoint* Joint(int index) const;

  // See Component.
  void OnCloned(const engine::CloneMap& map) override;

 private:
  friend CharacterRagdoll& AddCharacterRagdoll(CharacterModel&, const CharacterDefinition&, int, float);
  struct Bone {
    engine::Ref<engine::Rigidbody> body;
    engine::Ref<engine::Collider> collider;
    engine::Ref<engine::CharacterJoint> joint;
    engine::Vec3 restPosition;
  };
  void SetPhysics(bool on);

  std::array<Bone, kBodyCount> bones_{};
  engine::Ref<CharacterPose> pose_;
  engine::Ref<engine::GameObject> chest_;
  bool active_ = false;
};

/// Puts the ragdoll's bodies, colliders and joints on `model`'s rig, sized from `definition`
/// (the definition the model was built from), on physics layer `layer`, weighing `mass` kg in
/// all, and adds the CharacterRagdoll to the model's object, off.
CharacterRagdoll& AddCharacterRagdoll(CharacterModel& model, const CharacterDefinition& definition, int layer,
                                      float mass = 10.0f);
