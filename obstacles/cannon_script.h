#pragma once
// A cannon that fires its balls across the track at a phase of its own animation: track i (the
// barrel's recoil) fires ball i at phase 0.45 from where the ball stood at set-up. A fired ball
// is pressed down hard and hops on along the track (CannonReflect); where it lands in the middle
// of the track a crack mark shows and fades.

#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

class AnimationScript;

class CannonScript : public engine::Component {
 public:
  /// Phase of a track at which its ball is fired.
  static constexpr float kFirePhase = 0.45f;

  engine::Ref<AnimationScript> cannonAnimation;
  std::vector<engine::Ref<engine::GameObject>> balls;
  /// One per ball.
  std::vector<engine::Ref<engine::SpriteRenderer>> crackSprites;

  CannonScript() = default;
  /// Copies the authored parts; the run state starts afresh.
  CannonScript(const CannonScript& other)
      : engine::Component(other), cannonAnimation(other.cannonAnimation), balls(other.balls), crackSprites(other.crackSprites) {}

  /// Fires ball `index` from its place at set-up.
  void Fire(int index);
  bool BallFired(int index) const { return _ballFired[static_cast<size_t>(index)]; }
  /// Fade progress of crack `index`: -1 idle, [0, 1) fading, 1 done.
  float CrackStep(int index) const { return _crackSpritesAnimSteps[static_cast<size_t>(index)]; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  void AdvanceCracks(float dt);
  void WatchLandings();

  std::vector<engine::Vec3> _ballsDefaultPositions;
  std::vector<engine::Ref<engine::Rigidbody>> _ballsRigidbodies;
  std::vector<bool> _ballFired;
  std::vector<float> _crackSpritesAnimSteps;
  std::vector<float> _ballsPreviousYPosition;
  float _ballRadius = 0.5f;
  engine::Subscription _fire;
};
