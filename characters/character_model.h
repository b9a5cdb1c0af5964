#pragma once
// A racer's visible body, built from a CharacterDefinition out of procedural mesh parts:
//
//   model object (Animator, CharacterModel, CharacterPose; the racer adds CharacterBase,
//   │             AnimController and the movement animations here)
//   └─ "InnerBody" (first child: the racer puts its capsule and rigid body here)
//      └─ "Pelvis" … the joints of character_rig.h; each joint's own part (the body on the
//         chest, a limb segment, a hand, a foot, the head) is drawn by the joint's object, so
//         posing moves as few objects as it can; eyes and ornaments are children of their joint
//
// The rig hangs under the inner body so the model follows the racer's lane offset. The body
// part wears the shirt: its material's main texture is the shirt texture, and each model has
// its own body material so that racers of one kind can wear different shirts. The other parts
// share materials by colour through a CharacterPalette, so the renderer batches them.

#include <array>
#include <memory>
#include <vector>

#include "engine/animator/animator_controller.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"
#include "characters/character_definition.h"
#include "characters/character_rig.h"

namespace engine {
class MeshRenderer;
class Scene;
}  // namespace engine

/// Materials of the skin, limb and ornament parts by colour, and the parts' meshes, shared
/// between models.
class CharacterPalette {
 public:
  std::shared_ptr<engine::Material> Get(engine::Color color);
  /// The unit primitive of `shape` scaled to `size` and moved by `offset`, baked into its
  /// vertices, so the part can sit on its joint's own object instead of a child of its own.
  std::shared_ptr<engine::Mesh> Part(CharacterShape shape, engine::Vec3 size, engine::Vec3 offset);

 private:
  struct BakedMesh {
    CharacterShape shape;
    engine::Vec3 size, offset;
    std::shared_ptr<engine::Mesh> mesh;
  };
  std::vector<std::pair<engine::Color, std::shared_ptr<engine::Material>>> materials_;
  std::vector<BakedMesh> meshes_;
};

class CharacterModel : public engine::Component {
 public:
  int CharacterId() const { return characterId_; }
  const std::string& DisplayName() const { return name_; }
  const CharacterRig& Rig() const { return rig_; }

  engine::GameObject* InnerBody() const { return innerBody_; }
  /// The joint's object, or null for Count.
  engine::GameObject* JointObject(CharacterJoint joint) const;
  engine::Transform* Joint(CharacterJoint joint) const;

  /// The body part's renderer; its material carries the shirt.
  engine::MeshRenderer* BodyRenderer() const { return bodyRenderer_; }
  const std::shared_ptr<engine::Material>& BodyMaterial() const;
  /// Puts the shirt on: the body material's main texture. Null puts back the model's own shirt.
  void SetShirtTexture(std::shared_ptr<engine::Texture> texture);
  std::shared_ptr<engine::Texture> ShirtTexture() const;

  /// Every mesh part of the model, the body first.
  const std::vector<engine::MeshRenderer*>& Renderers() const { return renderers_; }
  /// Shows or hides every part (the objects stay active, so the model keeps animating).
  void SetVisible(bool visible);

  // See Component.
  void OnCloned(const engine::CloneMap& map) override;

 private:
  friend CharacterModel& AttachCharacterModel(engine::GameObject&, const CharacterDefinition&, engine::Transform*,
                                              CharacterPalette*);
  int characterId_ = 0;
  std::string name_;
  CharacterRig rig_;
  engine::GameObject* innerBody_ = nullptr;
  std::array<engine::GameObject*, kCharacterJointCount> joints_{};
  engine::MeshRenderer* bodyRenderer_ = nullptr;
  std::vector<engine::MeshRenderer*> renderers_;
  std::shared_ptr<engine::Texture> defaultShirt_;
};

/// Builds the model object under `parent` (null: at the scene root) with an inner body, the
/// rig and its parts, an Animator using `controller` (null leaves it inert until the racer sets
/// one), a CharacterModel and a CharacterPose. Without a palette the model gets its own.
CharacterModel& BuildCharacterModel(engine::Scene& scene, const CharacterDefinition& definition,
                                    engine::Transform* parent,
                                    std::shared_ptr<const engine::AnimatorController> controller,
                                    CharacterPalette* palette = nullptr);

/// Builds only the rig and parts under `rigParent` (null: under `modelObject`) and adds the
/// CharacterModel and a CharacterPose to `modelObject`, which should already carry its Animator
/// (the pose reads the animator after it has stepped, so the animator must come first).
CharacterModel& AttachCharacterModel(engine::GameObject& modelObject, const CharacterDefinition& definition,
                                     engine::Transform* rigParent, CharacterPalette* palette = nullptr);
