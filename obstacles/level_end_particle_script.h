#pragma once
// The finish line's burst of particles: played when the player completes the final stage with its
// finish dance, stopped when a level is initialised.

#include "engine/render/particle_system.h"
#include "levels/stage_obstacles.h"

class LevelEndParticleScript : public StageLevelEndParticle {
 public:
  engine::Ref<engine::ParticleSystem> particleObject;

  void PlayParticle() override;
  void StopParticle() override;
  void OnCloned(const engine::CloneMap& map) override;
};
