#pragma once
// The rigid-body world (on Bullet, kept private to the engine). Add one to the engine:
//   engine.AddSystem(std::make_unique<engine::PhysicsWorld>());
// Each engine physics step then simulates one step of that length and afterwards dispatches the
// contacts that began in it (OnCollisionEnter / OnTriggerEnter). Rigidbody, the colliders and the
// joints find the world through Current() when they are enabled; create the world before them.
// Units: metres, kilograms, seconds; angles of the public API in degrees except angular
// velocities, which are radians per second. See docs/physics.md.

#include <cstdint>
#include <memory>

#include "engine/app/engine.h"
#include "engine/core/math.h"
#include "engine/physics/raycast_hit.h"

namespace engine {

class Rigidbody;
class Collider;
class Joint;

inline constexpr int kLayerCount = 32;
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
/// Objects on this layer are skipped by ray casts with the default mask.
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);

struct PhysicsSettings {
  Vec3 gravity{0, -9.81f, 0};
  /// Sub-steps per step; jointed chains (ropes, ragdolls) hold together much better with 4.
  int substeps = 1;
  int solverIterations = 10;
  /// When false the engine's physics steps do nothing; Simulate still works.
  bool autoSimulation = true;
  /// Whether ray casts with QueryTriggers::UseGlobal report triggers.
  bool queriesHitTriggers = true;
};

class PhysicsWorld final : public EngineSystem {
 public:
  explicit PhysicsWorld(PhysicsSettings settings = {});
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The newest world still alive, or null.
  static PhysicsWorld* Current();

  /// The engine's physics step: Simulate(step) while automatic simulation is on.
  void PhysicsStep(float step) override;
  /// Advances the world by `step` seconds now and dispatches the contacts that began. Calls made
  /// from inside a contact callback are refused with a warning.
  void Simulate(float step);

  Vec3 Gravity() const;
  void SetGravity(Vec3 gravity);
  bool AutoSimulation() const;
  void SetAutoSimulation(bool on);
  int Substeps() const;
  /// Clamped to [1, 16].
  void SetSubsteps(int substeps);
  int SolverIterations() const;
  /// Clamped to [1, 100].
  void SetSolverIterations(int iterations);
  bool QueriesHitTriggers() const;
  void SetQueriesHitTriggers(bool on);

  /// The 32x32 layer collision matrix (symmetric; every pair collides at first). Layers outside
  /// 0..31 are ignored with a warning.
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;

  /// Closest hit along the ray within maxDistance, on colliders whose object layer is in the mask.
  /// A zero direction hits nothing. maxDistance is capped at 10 km.
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
               uint32_t layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
  bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
               uint32_t layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
  /// The layers (bits of layerMask) of the colliders whose broadphase bounds a cube of half-size
  /// `radius` touches on its way along the ray: no shape is tested, so it costs about one ray.
  /// Conservative: a ray cast with the same direction, distance, mask and trigger choice from
  /// any origin within `radius` (per axis) of `origin` hits only colliders on the layers
  /// returned, and nothing at all when it returns 0. For a bundle of parallel rays (a lens-wide
  /// line of sight) that usually finds nothing, one call decides which casts are worth making.
  uint32_t LayersAlong(Vec3 origin, Vec3 direction, float maxDistance, float radius,
                       uint32_t layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);

  /// Readies memory for `bodies` rigid bodies of one box, sphere or capsule collider each and
  /// `joints` joints that are to join the world later, so that switching them on (a ragdoll kept
  /// off until a knock-down) allocates nothing. Calls add up (to 120 bodies and 120 joints): the
  /// bodies and joints of several calls may be on at the same time. It also readies room for the world's arrays that grow with the
  /// busiest step so far (more pairs, objects or a bigger island than before), so that such a
  /// step allocates nothing either. Memory of bodies and joints that left the world is reused as
  /// well. Call it while a level loads.
  void ReserveMemory(int bodies, int joints);

  /// Diagnostics: Bullet objects in the world, enabled colliders, joints in the world, steps run.
  int BodyCount() const;
  int ColliderCount() const;
  int JointCount() const;
  uint64_t StepCount() const;
  /// Diagnostics: memory blocks all physics worlds have taken from the heap so far (blocks freed
  /// by bodies, shapes and joints that left are kept and handed out again).
  static long long HeapBlocksTaken();

  class Impl;
  /// The engine side; opaque outside the physics sources.
  Impl& Internal() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
