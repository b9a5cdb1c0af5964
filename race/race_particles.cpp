/*
 * Turns the racers' state into bursts of dust and splash drops. Each frame Update pairs entry i of
 * the race's actor list with slot i, which carries what must survive between frames: the stride
 * countdown, the last distance and whether the splash is spent. Dust and Splash read the racer,
 * update the slot and, when a burst is due, move the shared emitter and emit from it. Neither
 * emitter loops or plays on awake, so these bursts are what fills them.
 */
#include "race/race_particles.h"

#include <algorithm>
#include <cmath>

#include "engine/render/particle_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"
#include "levels/stage_script.h"
#include "race/actor_controller_base.h"
#include "race/character_base.h"
#include "race/game_play_manager.h"
#include "race/race_environment.h"

namespace {

// A racer whose body is this close above the water surface has fallen in.
constexpr float kSplashHeight = 0.3f;

bool IsRunning(MoveType type) { return type == MoveType::run || type == MoveType::unbalancedRun; }

engine::ParticleSettings DustSettings() {
  engine::ParticleSettings s;
  s.loop = false;
  s.playOnAwake = false;
  s.startLifetime = 0.55f;
  s.startSpeed = 0.6f;
  s.startSize = 0.22f;
  s.gravity = -0.05f;  // puffs drift up a little as they thin out
  s.coneAngle = 60.0f;
  s.startColor = {0.96f, 0.93f, 0.85f, 0.55f};
  s.endColor = {1.0f, 1.0f, 1.0f, 0.0f};
  // At the fastest pace, a puff every 0.3 / 1.5 = 0.2 s, a racer has about three puffs of two
  // alive within 0.55 s, so eight racers need about 48.
  s.maxParticles = 96;
  return s;
}

engine::ParticleSettings SplashSettings() {
  engine::ParticleSettings s;
  s.loop = false;
  s.playOnAwake = false;
  s.startLifetime = 0.9f;
  s.startSpeed = 5.0f;
  s.startSize = 0.16f;
  s.gravity = 1.0f;
  s.coneAngle = 28.0f;
  s.startColor = {0.92f, 0.98f, 1.0f, 0.95f};
  s.endColor = {0.6f, 0.85f, 1.0f, 0.0f};
  s.maxParticles = 4 * RaceParticles::kSplashDrops;
  return s;
}

engine::GameObject* BodyOf(ActorControllerBase& racer) {
  CharacterBase* character = racer.SelectedCharacter();
  return character ? character->InnerBody() : nullptr;
}

}  // namespace

void RaceParticles::Start() {
  dust_ = &GetScene().CreateObject("Dust", &GetTransform()).AddComponent<engine::ParticleSystem>(DustSettings());
  splash_ = &GetScene().CreateObject("Splash", &GetTransform()).AddComponent<engine::ParticleSystem>(SplashSettings());
}

void RaceParticles::Update() {
  GamePlayManager* race = GamePlayManager::Instance.Get();
  if (!race) return;
  float dt = engine::Time::DeltaTime();
  size_t count = std::min(race->actors.size(), kMaxRacers);
  for (size_t i = 0; i < count; ++i) {
    ActorControllerBase* racer = race->actors[i].Get();
    Racer& slot = racers_[i];
    // A change in the list clears the stride, distance and splash flag, so a racer never inherits
    // those of the one before it.
    if (slot.actor.Get() != racer) slot = Racer{racer};
    if (!racer || !racer->Owner().ActiveInHierarchy()) continue;
    // Before the start a zero dt stops the dust and clears the stride, while lastDistance still
    // keeps up.
    Dust(slot, *racer, race->isGameStarted ? dt : 0.0f);
    Splash(slot, *racer);
  }
}

void RaceParticles::Dust(Racer& slot, ActorControllerBase& racer, float dt) {
  StageScript* stage = racer.CurrentStage();
  float distance = racer.CurrentDistanceInStage();
  bool moved = std::fabs(distance - slot.lastDistance) > 1e-4f;
  slot.lastDistance = distance;
  float forward = racer.AnimForward();
  engine::ParticleSystem* dust = dust_.Get();
  engine::GameObject* body = BodyOf(racer);
  bool running = dt > 0.0f && dust && body && racer.IsActive && !racer.IsLevelCompleted && stage && moved &&
                 forward > 0.25f && IsRunning(stage->GetAnimationDataForDistance(distance).moveType);
  if (!running) {
    slot.stride = 0.0f;
    return;
  }
  // The first stride kicks up dust at once; then one puff per stride, quicker as it speeds up.
  slot.stride -= dt * std::min(forward, 1.5f);
  if (slot.stride > 0.0f) return;
  // Adding instead of assigning carries the overshoot: a countdown of -0.02 becomes 0.28, so frame
  // length does not stretch the rhythm.
  slot.stride += kStrideTime;
  engine::Transform& feet = body->GetTransform();
  dust->GetTransform().SetPosition(feet.Position() - racer.GetTransform().Forward() * 0.15f + engine::Vec3{0, 0.05f, 0});
  dust->Emit(kDustPerStride);
}

void RaceParticles::Splash(Racer& slot, ActorControllerBase& racer) {
  // Being active again rearms the splash, so each knock-down gives one at most.
  if (racer.IsActive) {
    slot.splashed = false;
    return;
  }
  engine::GameObject* body = BodyOf(racer);
  engine::ParticleSystem* splash = splash_.Get();
  engine::Vec3 at = body ? body->GetTransform().Position() : racer.WorldPosition();
  // The body must sink below -2.0 + 0.3 = -1.7; until then the flag stays clear and later frames
  // test again.
  if (slot.splashed || !splash || at.y >= RaceEnvironment::kWaterHeight + kSplashHeight) return;
  slot.splashed = true;
  splash->GetTransform().SetPosition({at.x, RaceEnvironment::kWaterHeight + 0.05f, at.z});
  splash->Emit(kSplashDrops);
}

int RaceParticles::DustCount() const { return dust_ ? dust_->ParticleCount() : 0; }
int RaceParticles::SplashCount() const { return splash_ ? splash_->ParticleCount() : 0; }
