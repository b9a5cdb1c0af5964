/*
 * Builds a one-shot drop animation for the road's pieces and runs it when a racer sets it off.
 * Awake adds the animation component and one delayed track per piece, and Start sets the pieces
 * trembling and listens for level initialisation. StartFalling releases the animation; as each
 * track begins, its callback stops that piece's shake and reports the fall. ResetRoad rewinds all
 * this, so the road can collapse again.
 */
#include "obstacles/falling_road_script.h"

#include "engine/scene/transform.h"
#include "obstacles/animation_script.h"
#include "race/game_play_manager.h"
#include "util/shake.h"

namespace {
constexpr float kTrembleIntensity = 0.005f;
constexpr float kFirstHold = 0.45f;
constexpr float kHoldStep = 0.2f;
constexpr float kDrop = 5.0f;

// Slow at first, fast at the end.
engine::AnimationCurve FallCurve() { return engine::AnimationCurve({{0, 0, 0, 0.2f}, {1, 1, 2, 0}}); }
}  // namespace

void FallingRoadScript::Awake() {
  auto& script = Owner().AddComponent<AnimationScript>();
  script.animationCurve = FallCurve();
  script.loopType = LoopType::Once;
  script.speedFactor = 1.0f;
  // Without this the animation's own Start would set the road falling before anyone triggered it.
  script.autoStart = false;
  _animationScript = script;
  auto& children = GetTransform().Children();
  for (size_t c = kFirstPart; c < children.size(); ++c) {
    engine::GameObject& part = children[c]->Owner();
    auto* shake = part.GetComponent<ToolScripts::Shake>();
    if (!shake) shake = &part.AddComponent<ToolScripts::Shake>();
    AnimationData track;
    track.transform = &part;
    track.localSpace = true;
    track.destValue = {0, -kDrop, 0};
    track.useDestValueAsDelta = true;
    // Delays count from the first piece: child 3 waits 0.45, child 4 waits 0.65 and child 5 waits
    // 0.85.
    track.delayOnStart = kFirstHold + kHoldStep * static_cast<float>(c - kFirstPart);
    engine::Ref<engine::GameObject> partRef(part);
    // The callback is stored in the animation's track, so it holds references and looks them up
    // when it runs, giving up if the road or the piece is gone.
    engine::Ref<FallingRoadScript> self(this);
    track.onAnimationStarted = [self, partRef] {
      FallingRoadScript* road = self.Get();
      engine::GameObject* p = partRef.Get();
      if (!road || !p) return;
      if (auto* s = p->GetComponent<ToolScripts::Shake>()) s->StopShaking();
      // The racer is read from the road at this moment, because it is not yet known when the
      // tracks are built.
      if (road->onStageFallen.Count() > 0) road->onStageFallen.Invoke(*p, road->_triggeredActor);
    };
    script.animations.push_back(std::move(track));
  }
}

void FallingRoadScript::Start() {
  // Here rather than on creation: while the road wakes its parts are not active yet, and an
  // inactive part cannot start its shake.
  TrembleAll();
  if (GamePlayManager* race = GamePlayManager::Instance.Get())
    _levelInitialized = race->onLevelInitialized.Subscribe([this](LevelPtr) { OnLevelInitialized(); });
}

void FallingRoadScript::OnLevelInitialized() { ResetRoad(); }

void FallingRoadScript::StartFalling(StageRacer* triggeredActor) {
  // Only the first trigger counts until ResetRoad; later racers neither replace the recorded one
  // nor restart the fall.
  if (_startedToFall) return;
  _triggeredActor = triggeredActor;
  if (AnimationScript* script = _animationScript.Get()) script->StartAnimation();
  _startedToFall = true;
}

void FallingRoadScript::ResetRoad() {
  // The animation is stopped and rewound before the tremble starts again, as the falling tracks
  // had ended the shakes.
  if (AnimationScript* script = _animationScript.Get()) script->ResetAnimation();
  TrembleAll();
  _startedToFall = false;
}

int FallingRoadScript::PartCount() const {
  int children = static_cast<int>(GetTransform().Children().size());
  // Eight children give five pieces; three or fewer give 0, not a negative count.
  return children > kFirstPart ? children - kFirstPart : 0;
}

void FallingRoadScript::TrembleAll() {
  auto& children = GetTransform().Children();
  for (size_t c = kFirstPart; c < children.size(); ++c)
    if (auto* shake = children[c]->Owner().GetComponent<ToolScripts::Shake>()) shake->ShakeTrigger(kTrembleIntensity);
}
