/*
 * Shows a wave and a crack for each hammer track when the animation passes their phase points.
 * Awake checks the sprite lists, reads the wave's normal size and subscribes StartWave and
 * StartCrack, which merely set a progress value to 0. Update moves those values towards 1 and
 * derives scale and alpha from them, so the progress lists are the only link between the events
 * and the drawing.
 */
#include "obstacles/hammer_effect_script.h"

#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"
#include "levels/stage_script.h"
#include "obstacles/animation_script.h"
#include "race/game_play_manager.h"
#include "race/player_controller.h"

namespace {
constexpr float kWaveRate = 2.0f;
constexpr float kCrackRate = 0.75f;
constexpr float kShakeIntensity = 0.2f;
constexpr float kShakeTime = 0.1f;
}  // namespace

void HammerEffectScript::Awake() {
  _waveSpritesAnimSteps.assign(waveSprites.size(), -1.0f);
  // Sized by the waves, not the cracks, so that one index fits both lists; surplus crack sprites
  // stay unused.
  _crackSpritesAnimSteps.assign(waveSprites.size(), -1.0f);
  if (waveSprites.empty() || crackSprites.size() < waveSprites.size()) {
    engine::Log::Warning("HammerEffectScript on \"{}\": needs a wave sprite per hammer and a crack sprite per wave",
                         Owner().Name());
    // Emptying the lists turns the component off: Update has nothing to loop over, and no phase
    // point is subscribed.
    waveSprites.clear();
    _waveSpritesAnimSteps.clear();
    _crackSpritesAnimSteps.clear();
    return;
  }
  // The first wave's x scale stands for all waves and all axes, as Update writes one uniform
  // scale.
  if (engine::SpriteRenderer* wave = waveSprites[0].Get()) _defaultScale = wave->GetTransform().LocalScale().x;
  _destScale = 2.0f * _defaultScale;
  _animationScript = GetComponent<AnimationScript>();
  _stageScript = GetComponentInParent<StageScript>();
  if (AnimationScript* animation = _animationScript.Get()) {
    _wave = animation->OnAnimationStep(kWavePhase, [this](int i) { StartWave(i); });
    _crack = animation->OnAnimationStep(kCrackPhase, [this](int i) { StartCrack(i); });
  }
}

void HammerEffectScript::StartWave(int index) {
  // The index is an animation track's, and there may be more tracks than sprites; the extra ones
  // are ignored, camera shake included.
  if (index < 0 || index >= static_cast<int>(_waveSpritesAnimSteps.size())) return;
  // Writing 0 also restarts a wave that is still running.
  _waveSpritesAnimSteps[static_cast<size_t>(index)] = 0.0f;
  PlayerController* player = PlayerController::Instance.Get();
  if (player && player->CurrentStage() == _stageScript.Get())
    if (GamePlayManager* race = GamePlayManager::Instance.Get()) race->ShakeCamera(kShakeIntensity, kShakeTime);
}

void HammerEffectScript::StartCrack(int index) {
  if (index < 0 || index >= static_cast<int>(_crackSpritesAnimSteps.size())) return;
  _crackSpritesAnimSteps[static_cast<size_t>(index)] = 0.0f;
}

void HammerEffectScript::Update() {
  float dt = engine::Time::DeltaTime();
  for (size_t i = 0; i < _waveSpritesAnimSteps.size(); ++i) {
    float& s = _waveSpritesAnimSteps[i];
    if (s < 0.0f || s >= 1.0f) continue;
    // The clamp lands the last step on exactly 1, so the wave is drawn once at full size with
    // alpha 0 before it is skipped. From scale 1.5, progress 0.5 gives 2.25 and alpha 0.5.
    s = engine::Clamp01(s + kWaveRate * dt);
    if (engine::SpriteRenderer* wave = waveSprites[i].Get()) {
      wave->GetTransform().SetLocalScale(engine::Vec3::One() * (_defaultScale + (_destScale - _defaultScale) * s));
      wave->SetColor({1, 1, 1, 1.0f - s});
    }
  }
  for (size_t k = 0; k < _crackSpritesAnimSteps.size(); ++k) {
    float& s = _crackSpritesAnimSteps[k];
    if (s < 0.0f || s >= 1.0f) continue;
    s = engine::Clamp01(s + kCrackRate * dt);
    // Alpha stays at 1 or more until progress 0.5, about 0.67 s in, and then falls to 0 by 1.33 s.
    if (engine::SpriteRenderer* crack = crackSprites[k].Get()) crack->SetColor({1, 1, 1, 2.0f - 2.0f * s});
  }
}

void HammerEffectScript::OnCloned(const engine::CloneMap& map) {
  for (auto& wave : waveSprites) wave = map.Map(wave);
  for (auto& crack : crackSprites) crack = map.Map(crack);
}
