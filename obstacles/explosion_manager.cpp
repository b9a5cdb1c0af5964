/*
 * Throws pooled particles outwards in bursts and moves them by hand until their lifetime ends.
 * CreateExplosion takes objects from the pool, gives them a random size and velocity and adds them
 * to _active; Update integrates and fades those entries and returns expired objects to the pool.
 * Awake must have created the pool first, since bursts and reservations do nothing without it.
 * Knock-down events feed the same path through a subscription made there.
 */
#include "obstacles/explosion_manager.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/physics/physics_world.h"
#include "engine/render/material.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"
#include "race/race_events.h"

namespace ToolScripts::Explosion3D {

namespace {
// A knock-down's burst: warm sparks, scaled by the hit.
constexpr uint8_t kKnockDownColor[4] = {255, 196, 64, 255};
constexpr float kKnockDownSize = 3.0f;
constexpr float kKnockDownThrow = 1.2f;
// Room for 8 * 20 = 160 entries in _active; this is a starting capacity, not a limit, and the list
// grows beyond it.
constexpr int kReservedParticles = 8 * ExplosionManager::kParticlesPerBurst;

engine::Vec3 Gravity() {
  engine::PhysicsWorld* world = engine::PhysicsWorld::Current();
  return world ? world->Gravity() : engine::Vec3{0, -9.81f, 0};
}
}  // namespace

void ExplosionManager::Awake() {
  // A second manager leaves here without a pool or a subscription, so its CreateExplosion and
  // Reserve return at once and knock-downs are not drawn twice.
  if (ExplosionManager* live = Instance.Get(); live && live != this) return;  // the first one stays
  Instance = this;
  _particlePool.emplace(GetScene());
  engine::GameObject* prefab = explosionPrefab.Get();
  _particlePool->SetUnits({prefab});
  _active.reserve(kReservedParticles);
  _knockDowns = RaceEvents::OnKnockedDown.Subscribe([this](const KnockDown& k) {
    CreateExplosion(k.point + engine::Vec3{0, 0.8f, 0}, kKnockDownThrow, kKnockDownSize, kKnockDownColor);
  });
}

void ExplosionManager::OnDestroy() {
  // Only the registered manager clears the reference; a surplus one being destroyed must not
  // unhook the live one.
  if (Instance.Get() == this) Instance.Reset();
}

void ExplosionManager::Prepare(engine::GameObject& particle) {
  auto* renderer = particle.GetComponent<engine::MeshRenderer>();
  if (!renderer) return;
  // A new instance still shares the template's material: give it its own, once, so that each
  // particle carries its own colour.
  engine::GameObject* prefab = explosionPrefab.Get();
  auto* templateRenderer = prefab ? prefab->GetComponent<engine::MeshRenderer>() : nullptr;
  // Once a particle has its own material this comparison fails, so a reused particle is not given
  // another copy.
  if (templateRenderer && renderer->SharedMaterial() == templateRenderer->SharedMaterial() && renderer->SharedMaterial())
    renderer->SetSharedMaterial(std::make_shared<engine::Material>(*renderer->SharedMaterial()));
}

void ExplosionManager::Reserve(int bursts) {
  if (!_particlePool) return;
  std::vector<engine::GameObject*> made;
  made.reserve(static_cast<size_t>(std::max(bursts, 0) * kParticlesPerBurst));
  for (int n = 0; n < bursts * kParticlesPerBurst; ++n) {
    engine::GameObject* p = _particlePool->GetObjectFromPool(0);
    if (!p) break;
    Prepare(*p);
    p->GetTransform().SetParent(&GetTransform(), true);
    made.push_back(p);
  }
  // Particles go back only after all have been taken; returning each at once would let the pool
  // hand out the same object again instead of making more.
  for (engine::GameObject* p : made) _particlePool->AddObjectToPool(*p);
}

void ExplosionManager::CreateExplosion(engine::Vec3 position, float velocity, float size, const uint8_t color[4]) {
  if (!_particlePool) return;
  float g = -Gravity().y;
  for (int n = 0; n < kParticlesPerBurst; ++n) {
    engine::GameObject* p = _particlePool->GetObjectFromPool(0);
    if (!p) return;
    Prepare(*p);
    float r = engine::Random::Range(0.02f, 0.1f);
    // With size 3 the scale lies between 0.06 and 0.3.
    p->GetTransform().SetLocalScale(engine::Vec3::One() * (size * r));
    p->GetTransform().SetParent(&GetTransform(), true);
    p->GetTransform().SetPosition(position);
    Particle particle;
    particle.object = p;
    particle.renderer = p->GetComponent<engine::MeshRenderer>();
    if (particle.renderer && particle.renderer->SharedMaterial())
      particle.renderer->SharedMaterial()->SetColor(engine::Color::FromBytes(color[0], color[1], color[2], color[3]));
    float x = engine::Random::Range(-1.0f, 1.0f);
    float y = engine::Random::Range(-1.0f, 1.0f);
    float z = engine::Random::Range(-1.0f, 1.0f);
    // The lift grows with gravity: at 9.81 it adds 5.886, so a throw of 1.2 gives an upward speed
    // of about 5.86 to 8.26.
    particle.velocity = engine::Vec3{x, y + 0.6f * g, z} * velocity;
    particle.rgb[0] = color[0];
    particle.rgb[1] = color[1];
    particle.rgb[2] = color[2];
    _active.push_back(particle);
  }
}

void ExplosionManager::Update() {
  float dt = engine::Time::DeltaTime();
  engine::Vec3 gravity = Gravity();
  for (size_t i = 0; i < _active.size();) {
    Particle& p = _active[i];
    engine::GameObject* object = p.object.Get();
    p.age += dt;
    // The object reference is checked before the raw renderer pointer is used, because the
    // renderer belongs to that object. An entry whose object is gone is dropped without going to
    // the pool.
    if (!object || p.age >= kLifeTime) {
      if (object) _particlePool->AddObjectToPool(*object);
      // The last entry fills the gap and i stays put, so the moved particle is still handled in
      // this frame. Order in the list carries no meaning.
      _active[i] = _active.back();
      _active.pop_back();
      continue;
    }
    p.velocity += gravity * dt;
    object->GetTransform().SetPosition(object->GetTransform().Position() + p.velocity * dt);
    if (p.age <= kFadeTime && p.renderer && p.renderer->SharedMaterial()) {
      // Alpha falls from 255 to 0 over half a second, for example to 127 at age 0.25.
      int alpha = static_cast<int>(255.0f - 510.0f * p.age);
      p.renderer->SharedMaterial()->SetColor(engine::Color::FromBytes(p.rgb[0], p.rgb[1], p.rgb[2], alpha < 0 ? 0 : alpha));
    }
    ++i;
  }
}

}  // namespace ToolScripts::Explosion3D
