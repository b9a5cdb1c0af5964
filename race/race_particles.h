#pragma once
// Small effects of the racers, from two particle systems shared by every racer: puffs of dust
// kicked up at a running racer's feet, one per stride, and a splash where a knocked-down racer
// falls into the water. Each system is made once with room for all its particles, and is moved to
// the racer for each emission (particles live in world space), so a frame allocates nothing.

#include <array>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class ParticleSystem;
}  // namespace engine
class ActorControllerBase;

class RaceParticles : public engine::Component {
 public:
  /// Seconds between two puffs at full running speed (a stride).
  static constexpr float kStrideTime = 0.3f;
  static constexpr int kDustPerStride = 2;
  static constexpr int kSplashDrops = 28;

  void Start() override;
  void Update() override;

  /// Particles alive now (tests).
  int DustCount() const;
  int SplashCount() const;

 private:
  struct Racer {
    engine::Ref<ActorControllerBase> actor;
    float stride = 0.0f;
    float lastDistance = 0.0f;
    bool splashed = false;
  };
  static constexpr size_t kMaxRacers = 8;

  void Dust(Racer& slot, ActorControllerBase& racer, float dt);
  void Splash(Racer& slot, ActorControllerBase& racer);

  engine::Ref<engine::ParticleSystem> dust_, splash_;
  std::array<Racer, kMaxRacers> racers_{};
};
