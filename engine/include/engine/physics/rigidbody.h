#pragma once
// A rigid body. The colliders on its object and below it (down to the next Rigidbody) form its
// shape. A dynamic body drives its object's transform after each step; a kinematic one follows
// the transform (a transform write teleports it) or MovePosition/MoveRotation (a swept move that
// pushes what it meets). Settings can be changed at any time; they take effect at the next step.

#include <cstdint>

#include "engine/core/math.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/component.h"

namespace engine {

namespace physics_internal {
struct BodySlot;
}

enum class ForceMode {
  Force,          ///< continuous, in newtons: velocity changes by force / mass x step
  Acceleration,   ///< continuous, mass ignored: velocity changes by force x step
  Impulse,        ///< instant, in newton-seconds: velocity changes by force / mass
  VelocityChange  ///< instant, mass ignored: velocity changes by force
};

/// Freeze flags (combine with |).
enum RigidbodyConstraints : uint32_t {
  kFreezeNone = 0,
  kFreezePositionX = 2,
  kFreezePositionY = 4,
  kFreezePositionZ = 8,
  kFreezeRotationX = 16,
  kFreezeRotationY = 32,
  kFreezeRotationZ = 64,
  kFreezePosition = 14,
  kFreezeRotation = 112,
  kFreezeAll = 126,
};

class Rigidbody final : public Component {
 public:
  Rigidbody() = default;
  /// Copies the authored settings; the copy starts at rest.
  Rigidbody(const Rigidbody& other);
  ~Rigidbody() override;

  float Mass() const { return settings_.mass; }
  /// Values below 1e-4 kg are raised to it.
  void SetMass(float kg);
  /// Linear drag: each step the velocity shrinks by the factor max(0, 1 - drag x step).
  float Drag() const { return settings_.drag; }
  void SetDrag(float drag);
  float AngularDrag() const { return settings_.angularDrag; }
  void SetAngularDrag(float drag);
  bool UseGravity() const { return settings_.useGravity; }
  void SetUseGravity(bool on);
  bool IsKinematic() const { return settings_.kinematic; }
  void SetKinematic(bool on);
  uint32_t Constraints() const { return settings_.constraints; }
  void SetConstraints(uint32_t freezeFlags);
  /// Continuous collision detection for fast small bodies (balls).
  bool ContinuousCollision() const { return settings_.continuous; }
  void SetContinuousCollision(bool on);
  /// The gyroscopic torque of a spinning body whose inertia differs about its axes (on by
  /// default). Slim links that hardly spin, such as a rope's, lose nothing visible without it
  /// and save its cost each step.
  bool GyroscopicForces() const { return settings_.gyroscopic; }
  void SetGyroscopicForces(bool on);

  Vec3 Velocity() const;
  void SetVelocity(Vec3 v);
  /// Radians per second.
  Vec3 AngularVelocity() const;
  void SetAngularVelocity(Vec3 w);
  /// Velocity of the body at a world point (linear plus angular part).
  Vec3 GetPointVelocity(Vec3 worldPoint) const;
  /// The object's pose as the simulation has it (the pending move target of a kinematic body).
  Vec3 Position() const;
  Quat Rotation() const;
  /// Teleports the body (and its object) now; a dynamic body keeps its velocity.
  void SetPosition(Vec3 position);
  void SetRotation(Quat rotation);
  Vec3 WorldCenterOfMass() const;

  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode = ForceMode::Force);
  /// Kinematic: moves to the pose during the next step, with the velocity that takes. Dynamic:
  /// teleports at the next step.
  void MovePosition(Vec3 position);
  void MoveRotation(Quat rotation);

  void WakeUp();
  void Sleep();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;

  /// The engine side; null while the body is not registered with a world.
  physics_internal::BodySlot* Slot() const { return runtime_.slot; }

 private:
  friend class PhysicsWorld::Impl;
  struct Settings {
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool kinematic = false;
    bool continuous = false;
    bool gyroscopic = true;
    uint32_t constraints = kFreezeNone;
  };
  /// Registration state, never copied.
  struct Runtime {
    Runtime() = default;
    Runtime(const Runtime&) {}
    Runtime& operator=(const Runtime&) { return *this; }
    void Reset() { world = nullptr, slot = nullptr; }
    PhysicsWorld* world = nullptr;
    physics_internal::BodySlot* slot = nullptr;
  };
  void SettingsChanged();

  Settings settings_;
  Vec3 velocity_;         // while unregistered
  Vec3 angularVelocity_;  // while unregistered
  Runtime runtime_;
};

}  // namespace engine
