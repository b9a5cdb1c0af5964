#pragma once
// Where a hammer strikes the deck: a shock wave that doubles in size while it fades (0.5 s) and a
// crack that shows, then fades (1.33 s), one pair per hammer track, started at phase points of
// the hammers' animation. A strike on the player's current stage shakes the camera.

#include <vector>

#include "engine/core/event.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/component.h"

class AnimationScript;
class StageScript;

class HammerEffectScript : public engine::Component {
 public:
  static constexpr float kWavePhase = 0.09f;
  static constexpr float kCrackPhase = 0.2f;

  /// One per hammer track; the two lists of equal length.
  std::vector<engine::Ref<engine::SpriteRenderer>> waveSprites;
  std::vector<engine::Ref<engine::SpriteRenderer>> crackSprites;

  HammerEffectScript() = default;
  HammerEffectScript(const HammerEffectScript& other)
      : engine::Component(other), waveSprites(other.waveSprites), crackSprites(other.crackSprites) {}

  /// Progress of wave / crack `index`: -1 idle, [0, 1) animating, 1 done.
  float WaveStep(int index) const { return _waveSpritesAnimSteps[static_cast<size_t>(index)]; }
  float CrackStep(int index) const { return _crackSpritesAnimSteps[static_cast<size_t>(index)]; }

  void Awake() override;
  void Update() override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  void StartWave(int index);
  void StartCrack(int index);

  std::vector<float> _waveSpritesAnimSteps;
  std::vector<float> _crackSpritesAnimSteps;
  float _defaultScale = 1.0f;
  float _destScale = 2.0f;
  engine::Ref<AnimationScript> _animationScript;
  engine::Ref<StageScript> _stageScript;
  engine::Subscription _wave, _crack;
};
