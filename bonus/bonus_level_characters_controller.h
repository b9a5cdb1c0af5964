#pragma once
// The bonus level's side of the scene: the crowd's racers, the touches that move them, their
// look and the stage the bonus camera shows. The race manager switches its object on exactly for
// a bonus level and prepares its racers through BonusRacers.

#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/scene/component.h"
#include "race/bonus_racers.h"
#include "race/touch_input.h"

namespace engine {
class Camera;
class Texture;
}  // namespace engine

class BonusLevelCharactersController : public engine::Component, public BonusRacers {
 public:
  // Authored.
  std::vector<engine::Ref<ActorControllerBase>> allActors;
  /// The model every bonus racer wears.
  int characterId = 0;
  /// Draws the bonus level; on only while one is built.
  engine::Ref<engine::Camera> bonusCamera;

  bool isPressing = false;

  // See BonusRacers.
  const std::vector<engine::Ref<ActorControllerBase>>& AllActors() const override { return allActors; }
  /// The level's stage at the driver's camera index.
  StageScript* CurrentStage() const override;

  /// Puts the shirt `texture` on every bonus racer: the shirt in use when a bonus level is
  /// initialised, and each shirt the player puts on in the store (StoreQueries::ShirtInUseChanged).
  void SetCharacterTexture(std::shared_ptr<engine::Texture> texture);
  void OnTouchMoved(const ToolScripts::TouchInput& touch);
  void OnTouchEnded(const ToolScripts::TouchInput& touch);

  void Start() override;

 private:
  void OnLevelInitialized(bool bonus);

  std::shared_ptr<engine::Texture> shirt_;
  engine::Subscription moved_, ended_, levelInitialized_, shirtChanged_;
};
