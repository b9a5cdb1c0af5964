/*
 * Emits particles at the object's position and simulates them on the CPU. Awake seeds the random
 * generator and reserves room, Start may call Play, and Update then emits, ages, moves and finally
 * removes particles. Enabling and disabling the component adds it to and drops it from the
 * RenderWorld list. Stopping ends emission only: living particles run on to the end of their
 * lifetime unless they are cleared.
 */
#include "engine/render/particle_system.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/time/time.h"
#include "render/render_world.h"

namespace engine {
namespace {
uint32_t g_seed = 0x9e3779b9u;
constexpr float kGravity = 9.81f;
}  // namespace

// A copy takes over the settings and material, not the living particles.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Component(other), settings(other.settings), material(other.material) {}
// Remove does nothing if OnDisable has already run; otherwise this keeps a dangling pointer out of
// the list.
ParticleSystem::~ParticleSystem() { RenderWorld::Remove(RenderWorld::Get().particles, *this); }

void ParticleSystem::Awake() {
  g_seed = g_seed * 1664525u + 1013904223u;
  // The set low bit keeps the state from being zero, where the xorshift in NextFloat would stay
  // stuck.
  rng_ = g_seed | 1u;
  particles_.reserve(static_cast<size_t>(std::max(0, settings.maxParticles)));
}

void ParticleSystem::Start() {
  if (settings.playOnAwake) Play();
}

void ParticleSystem::OnEnable() { RenderWorld::Add(RenderWorld::Get().particles, *this); }
void ParticleSystem::OnDisable() { RenderWorld::Remove(RenderWorld::Get().particles, *this); }

void ParticleSystem::Play() {
  if (!playing_) {
    playing_ = true;
    cycleTime_ = 0;
    emitDebt_ = 0;
    Emit(settings.burstCount);
  }
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) Spawn();
}

float ParticleSystem::NextFloat() {
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The upper 24 bits fit a float exactly, so the result is at least 0 and below 1.
  return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Spawn() {
  if (static_cast<int>(particles_.size()) >= settings.maxParticles) return;
  // A direction inside the cone about the object's up axis.
  float spread = Clamp(settings.coneAngle, 0.0f, 180.0f) * kDeg2Rad;
  // The square root counters crowding around the axis. With a cone angle of 30 degrees, a random
  // 0.25 gives 15 degrees.
  float polar = spread * std::sqrt(NextFloat());
  float azimuth = 2.0f * kPi * NextFloat();
  Vec3 local{std::sin(polar) * std::cos(azimuth), std::cos(polar), std::sin(polar) * std::sin(azimuth)};
  const Transform& t = GetTransform();
  Particle p;
  p.position = t.Position();
  p.velocity = t.Rotation() * local * settings.startSpeed;
  p.age = 0;
  // The floor keeps ColorAt from dividing by zero.
  p.lifetime = std::max(settings.startLifetime, 1e-3f);
  p.size = settings.startSize * t.LossyScale().x;
  particles_.push_back(p);
}

Color ParticleSystem::ColorAt(const Particle& p) const {
  return Lerp(settings.startColor, settings.endColor, p.age / p.lifetime);
}

void ParticleSystem::Update() {
  float dt = Time::DeltaTime();
  if (playing_) {
    cycleTime_ += dt;
    if (cycleTime_ >= settings.duration) {
      if (settings.loop) {
        // Carries the overshoot over: 2.1 s in a 2 s cycle leaves 0.1 s. A long frame that spans
        // several cycles still gets one burst. The floor avoids a zero divisor.
        cycleTime_ = std::fmod(cycleTime_, std::max(settings.duration, 1e-3f));
        Emit(settings.burstCount);
      } else {
        playing_ = false;
      }
    }
    if (playing_) {
      emitDebt_ += settings.emissionRate * dt;
      // Emits whole particles and carries the fraction: at 50 per second and 0.016 s frames, 0.8
      // emits none, then 1.6 emits one and keeps 0.6.
      int n = static_cast<int>(emitDebt_);
      emitDebt_ -= static_cast<float>(n);
      Emit(n);
    }
  }
  const Vec3 g{0, -kGravity * settings.gravity * dt, 0};
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += g;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

}  // namespace engine
