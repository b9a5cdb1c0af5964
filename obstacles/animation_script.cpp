/*
 * Advances property tracks by one shared, scaled time step and raises an event when a track's
 * phase passes a registered point. Start prepares the tracks and hooks UpdateFunc to a game
 * manager event; UpdateFunc then steps the tracks that have a target, in list order, and hands
 * their new phases to CheckForAnimCallback. The _animationStarted flag gates that path, so a
 * stopped component stays subscribed but does nothing.
 */
#include "obstacles/animation_script.h"

#include "core/game_manager.h"
#include "core/race_settings.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"

AnimationScript::AnimationScript(const AnimationScript& other)
    : ObstacleAnimation(other),
      animations(other.animations),
      animationCurve(other.animationCurve),
      loopType(other.loopType),
      speedFactor(other.speedFactor),
      animatePhysics(other.animatePhysics),
      autoStart(other.autoStart) {}

void AnimationScript::Start() {
  _animationStarted = false;
  for (AnimationData& track : animations) {
    if (!track.transform) engine::Log::Warning("AnimationScript on \"{}\": a track has no target; it is skipped", Owner().Name());
    track.Init(this, animatePhysics);
  }
  if (autoStart) _animationStarted = true;
  GameManager* game = GameManager::Instance.Get();
  if (!game) {
    engine::Log::Warning("AnimationScript on \"{}\": no game manager drives it; it stands still", Owner().Name());
    return;
  }
  auto update = [this] { UpdateFunc(); };
  // The lambda keeps a raw this, so the subscription must not outlive the component; OnDestroy
  // drops the handle.
  _driver = animatePhysics ? game->onFixedUpdate.Subscribe(update) : game->onUpdate.Subscribe(update);
}

void AnimationScript::OnCloned(const engine::CloneMap& map) {
  // A copied track still refers to the source's object, so its target is swapped for the one the
  // clone map gives.
  for (AnimationData& track : animations) track.transform = map.Map(track.transform);
}

void AnimationScript::OnDestroy() { _driver.Reset(); }

void AnimationScript::ResetAnimation() {
  _animationStarted = false;
  for (AnimationData& track : animations) track.ResetAnimation();
}

float AnimationScript::GetCurrentAnimTime(int animDataIndex) const {
  if (animDataIndex < 0 || animDataIndex >= TrackCount()) return -2.0f;
  return animations[static_cast<size_t>(animDataIndex)].GetCurrentAnimTime();
}

float AnimationScript::GetSwingPosition() const {
  if (animations.empty() || !animations[0].transform) return 1.0f;
  const AnimationData& track = animations[0];
  float a = track.startValue.x;
  float b = track.destValue.x;
  float e = track.transform->GetTransform().LocalEulerAngles().x;
  // Angles above 180 are read as negative, so 350 becomes -10; from 30 towards -30 that gives (30
  // + 10) / 60, about 0.67.
  if (e > 180.0f) e -= 360.0f;
  return (a - e) / (a - b);
}

engine::Subscription AnimationScript::OnAnimationStep(float time, std::function<void(int)> callback) {
  auto& event = _animationCallback[time];
  if (!event) event = std::make_unique<engine::Event<int>>();
  return event->Subscribe(std::move(callback));
}

void AnimationScript::UpdateFunc() {
  if (!_animationStarted) return;
  float frame = animatePhysics ? engine::Time::FixedDeltaTime() : engine::Time::DeltaTime();
  float step = frame * speedFactor * RaceSettings::GlobalSpeedMultiplier;
  for (size_t i = 0; i < animations.size(); ++i) {
    if (!animations[i].transform) continue;
    float t = animations[i].UpdateAnimTime(step);
    CheckForAnimCallback(t, step, static_cast<int>(i));
  }
}

void AnimationScript::CheckForAnimCallback(float currentTime, float timeDelta, int animIndex) {
  if (_animationCallback.empty()) return;
  // Taking the step off again gives the phase before it: at 0.46 after a step of 0.02 the range is
  // (0.44, 0.46], so 0.45 fires now, and an update that starts from 0.46 does not repeat it.
  float prev = engine::Clamp01(currentTime - timeDelta);
  for (auto& [point, event] : _animationCallback) {
    if (point > currentTime) break;  // keys ascend
    if (prev < point) event->Invoke(animIndex);
  }
}
