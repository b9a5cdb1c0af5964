#pragma once
// A simple CPU particle system: particles leave the object's position inside a cone around its
// up axis, fly under gravity, and fade to endColor over their life. Simulated in Update with the
// frame time (so headless runs simulate them too), drawn as camera-facing blended quads.
//
// Particle randomness comes from the system's own generator, seeded per system, so visual
// effects never shift the game's random sequence.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/material.h"
#include "engine/scene/component.h"

namespace engine {

struct ParticleSettings {
  float duration = 1.0f;      // seconds of one emission cycle
  bool loop = true;
  bool playOnAwake = true;
  float startLifetime = 1.0f;
  float startSpeed = 3.0f;
  float startSize = 0.2f;
  Color startColor = Color::White();
  Color endColor = {1, 1, 1, 0};
  float emissionRate = 20.0f;  // particles per second while playing
  int burstCount = 0;          // emitted at once each time Play starts a cycle
  float gravity = 1.0f;        // multiple of 9.81 m/s^2 downwards
  float coneAngle = 25.0f;     // degrees around the object's up axis
  int maxParticles = 256;
};

class ParticleSystem : public Component {
 public:
  struct Particle {
    Vec3 position, velocity;
    float age, lifetime, size;
  };

  ParticleSystem() = default;
  explicit ParticleSystem(const ParticleSettings& s) : settings(s) {}
  ParticleSystem(const ParticleSystem& other);
  ~ParticleSystem() override;

  ParticleSettings settings;
  std::shared_ptr<Material> material;  // Particle shader; a shared default when null

  void Play();
  /// Stops emitting; live particles finish their life unless `clear`.
  void Stop(bool clear = false);
  /// Emits `count` particles now (a burst), playing or not.
  void Emit(int count);
  bool IsPlaying() const { return playing_; }
  /// Playing, or particles still alive.
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  int ParticleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& Particles() const { return particles_; }
  Color ColorAt(const Particle& p) const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderWorld;
  float NextFloat();
  void Spawn();

  std::vector<Particle> particles_;
  bool playing_ = false;
  float cycleTime_ = 0;
  float emitDebt_ = 0;
  uint32_t rng_ = 0;
  int worldIndex_ = -1;
};

}  // namespace engine
