#pragma once
// The human racer. It listens to the touch events: each held frame it asks the current stage for
// the next movement step and performs it and counts score by distance run; a new touch only
// checks for a jump to a swing; lifting the finger stops the racer. Touches count only while the
// race runs and the player is upright and unfinished.

#include "engine/core/event.h"
#include "race/actor_controller_base.h"
#include "race/touch_input.h"

class PlayerController : public ActorControllerBase {
 public:
  static inline engine::Ref<PlayerController> Instance;

  void OnTouchBegan(const ToolScripts::TouchInput& touchInput);
  void OnTouchMoved(const ToolScripts::TouchInput& touchInput);
  void OnTouchEnded(const ToolScripts::TouchInput& touchInput);

  /// Claims Instance, or destroys its own object when another live player holds it.
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  /// Applies the store's character, shirt and dance when the race has initialised.
  void ApplyStoreChoices();
  void OnTransparencyTrigger(engine::Collider& other);
  bool AcceptsInput() const;

  float _distanceCounterForScore = 0.0f;
  engine::Subscription _began, _moved, _ended, _gamePlayInitialized, _transparency;
};
