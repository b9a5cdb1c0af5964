/*
 * Starts and stops a particle system held by reference, does nothing when that reference is empty,
 * and re-points it at the copy when the object is cloned.
 */
#include "obstacles/level_end_particle_script.h"

#include "engine/scene/scene.h"

void LevelEndParticleScript::PlayParticle() {
  engine::ParticleSystem* particles = particleObject.Get();
  if (!particles) return;
  particles->Owner().SetActive(true);
  particles->Play();
}

void LevelEndParticleScript::StopParticle() {
  if (engine::ParticleSystem* particles = particleObject.Get()) particles->Stop();
}

void LevelEndParticleScript::OnCloned(const engine::CloneMap& map) { particleObject = map.Map(particleObject); }
