#pragma once
// The store's 3D preview: a display racer (never raced) that shows the selected character, shirt
// and dance, turning slowly on its stand. It lives far below the race scene with its own camera,
// which draws over the game's view only while the store shows (the preview object is active
// exactly then).

#include <memory>

#include "engine/scene/component.h"

namespace engine {
class Animator;
class Texture;
}  // namespace engine
class ActorControllerBase;

namespace GameUI {

class StoreModelScript : public engine::Component {
 public:
  /// Animator layers the preview switches between (0 … Layer - 1); the dance plays on layer 4.
  static constexpr int Layer = 7;
  static constexpr int kDanceLayer = 4;

  /// The display racer; its models are every character the store sells.
  engine::Ref<ActorControllerBase> character;
  /// The object turned about its vertical axis, degrees per second.
  engine::Ref<engine::GameObject> turntable;
  float turnSpeed = 40.0f;

  void SetActiveCharacter(int charId);
  /// The shirt on the shown model (a model switched to later keeps it).
  void SetCharacterTexture(std::shared_ptr<engine::Texture> texture);
  void PlayAnimation(int id);
  void StopAnimation();
  /// Weight 1 on `activeLayerIndex`, 0 on every other layer.
  static void UpdateLayer(engine::Animator& animator, int activeLayerIndex);

  /// The animator of the model shown now, or null.
  engine::Animator* CurrentAnimator() const;

  void Update() override;
};

}  // namespace GameUI
