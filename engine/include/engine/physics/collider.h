#pragma once
// Base of the collider shapes. A collider belongs to the nearest enabled Rigidbody on its object
// or above it; without one it is static scenery (it still follows its transform if moved). A
// trigger reports OnTriggerEnter instead of colliding. Disabling the collider, or deactivating its
// object, takes it out of the world; enabling puts it back. Sizes are scaled by the object's
// world scale.

#include "engine/core/math.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/component.h"

namespace engine {

class Rigidbody;
namespace physics_internal {
struct ColliderSlot;
}

class Collider : public Component {
 public:
  enum class Kind { Box, Sphere, Capsule, Mesh };

  ~Collider() override;

  Kind GetKind() const { return kind_; }
  bool IsTrigger() const { return shared_.isTrigger; }
  void SetTrigger(bool on);
  /// Centre of the shape in the object's local space (unused by mesh colliders).
  Vec3 Center() const { return shared_.center; }
  void SetCenter(Vec3 center);
  /// Surface friction (0.6 by default) and bounciness (0 by default); a contact combines the two
  /// sides by their geometric mean.
  float Friction() const { return shared_.friction; }
  void SetFriction(float friction);
  float Bounciness() const { return shared_.bounciness; }
  void SetBounciness(float bounciness);

  /// The rigid body this collider moves with, or null for static scenery.
  Rigidbody* AttachedRigidbody() const;
  /// Registered with a world (enabled on an active object while a world exists).
  bool InWorld() const { return runtime_.slot != nullptr; }

  void OnEnable() final;
  void OnDisable() final;

  physics_internal::ColliderSlot* Slot() const { return runtime_.slot; }

 protected:
  explicit Collider(Kind kind) : kind_(kind) {}
  Collider(const Collider& other) = default;
  /// The shape must be rebuilt before the next step.
  void ShapeChanged();

 private:
  friend class PhysicsWorld::Impl;
  struct Shared {
    Vec3 center;
    bool isTrigger = false;
    float friction = 0.6f;
    float bounciness = 0.0f;
  };
  struct Runtime {
    Runtime() = default;
    Runtime(const Runtime&) {}
    Runtime& operator=(const Runtime&) { return *this; }
    void Reset() { world = nullptr, slot = nullptr; }
    PhysicsWorld* world = nullptr;
    physics_internal::ColliderSlot* slot = nullptr;
  };

  Kind kind_;
  Shared shared_;
  Runtime runtime_;
};

}  // namespace engine
