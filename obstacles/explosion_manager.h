#pragma once
// Bursts of small coloured particles, drawn from a pool: each burst throws 20 copies of the
// particle template up and out, fades them over half a second and hands them back to the pool
// 0.7 s after the burst. The race's knock-downs ask for one at the contact.
//
// Particles fly ballistically under the world's gravity, stepped by the manager each frame,
// rather than as rigid bodies: they touch nothing, so they cost the physics step nothing and
// never nudge a racer. Once the pool holds enough particles a burst allocates nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "obstacles/pool_manager.h"

namespace ToolScripts::Explosion3D {

class ExplosionManager : public engine::Component {
 public:
  static constexpr int kParticlesPerBurst = 20;
  static constexpr float kFadeTime = 0.5f;
  static constexpr float kLifeTime = 0.7f;

  static inline engine::Ref<ExplosionManager> Instance;

  /// The particle template (kept switched off): an object with a mesh renderer.
  engine::Ref<engine::GameObject> explosionPrefab;

  /// A burst at `position`; `velocity` scales the throw, `size` the particles; `color` as bytes.
  void CreateExplosion(engine::Vec3 position, float velocity, float size, const uint8_t color[4]);
  /// Makes the particles of `bursts` bursts up front, each with its own material, and pools them:
  /// bursts during a race then reuse them instead of making objects mid-race.
  void Reserve(int bursts);
  /// Particles in flight.
  int ActiveCount() const { return static_cast<int>(_active.size()); }
  PoolManager* Pool() { return _particlePool ? &*_particlePool : nullptr; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  struct Particle {
    engine::Ref<engine::GameObject> object;
    engine::MeshRenderer* renderer = nullptr;
    engine::Vec3 velocity;
    float age = 0.0f;
    uint8_t rgb[3] = {0, 0, 0};
  };
  void Prepare(engine::GameObject& particle);

  std::optional<PoolManager> _particlePool;
  std::vector<Particle> _active;
  engine::Subscription _knockDowns;
};

}  // namespace ToolScripts::Explosion3D
