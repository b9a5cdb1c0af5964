#pragma once
// Base of the joints. A joint sits on an object with a Rigidbody and ties that body to the
// connected body, or to a fixed point in the world when there is none. The anchor is in the
// object's local space (scaled with it); the connected anchor is in the connected body's local
// space and, by default, is taken from where the anchor lies when the joint is first built, so
// the bodies start at rest relative to each other. The joint is in the world while both bodies
// are; otherwise it waits.

#include "engine/core/math.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/component.h"

namespace engine {

class Rigidbody;
namespace physics_internal {
struct JointSlot;
}

class Joint : public Component {
 public:
  enum class Kind { Character, Hinge, Fixed };

  ~Joint() override;

  Kind GetKind() const { return kind_; }
  Rigidbody* ConnectedBody() const { return shared_.connected.Get(); }
  /// Setting it again re-takes the connected anchor (when configured automatically).
  void SetConnectedBody(Rigidbody* body);
  Vec3 Anchor() const { return shared_.anchor; }
  void SetAnchor(Vec3 anchor);
  /// The primary axis in local space: the twist axis of a character joint, the hinge's axis.
  Vec3 Axis() const { return shared_.axis; }
  void SetAxis(Vec3 axis);
  Vec3 ConnectedAnchor() const { return shared_.connectedAnchor; }
  /// Also turns automatic configuration off.
  void SetConnectedAnchor(Vec3 anchor);
  bool AutoConfigureConnectedAnchor() const { return shared_.autoConnectedAnchor; }
  void SetAutoConfigureConnectedAnchor(bool on);
  /// Whether the two joined bodies collide with each other (false by default).
  bool EnableCollision() const { return shared_.enableCollision; }
  void SetEnableCollision(bool on);
  /// Solver passes over this joint in each step; 0 (the default) takes the world's count. A long
  /// chain of joints that needs no more precision than it shows may take fewer, for a cheaper step.
  int SolverIterations() const { return shared_.solverIterations; }
  /// Clamped to [0, 100].
  void SetSolverIterations(int iterations);

  /// The joint acts in the world now.
  bool IsBuilt() const;
  /// World positions of the anchor on this body and on the other side; apart while the joint
  /// is stretched.
  Vec3 WorldAnchor() const;
  Vec3 WorldConnectedAnchor() const;

  void OnEnable() final;
  void OnDisable() final;
  void OnCloned(const CloneMap& map) override;

  physics_internal::JointSlot* Slot() const { return runtime_.slot; }

 protected:
  explicit Joint(Kind kind, Vec3 axis) : kind_(kind) { shared_.axis = axis; }
  Joint(const Joint& other) = default;
  /// The constraint must be rebuilt before the next step.
  void SettingsChanged();

 private:
  friend class PhysicsWorld::Impl;
  struct Shared {
    Ref<Rigidbody> connected;
    Vec3 anchor;
    Vec3 axis{1, 0, 0};
    Vec3 connectedAnchor;
    bool autoConnectedAnchor = true;
    bool connectedAnchorTaken = false;
    bool enableCollision = false;
    int solverIterations = 0;
  };
  struct Runtime {
    Runtime() = default;
    Runtime(const Runtime&) {}
    Runtime& operator=(const Runtime&) { return *this; }
    void Reset() { world = nullptr, slot = nullptr; }
    PhysicsWorld* world = nullptr;
    physics_internal::JointSlot* slot = nullptr;
  };

  Kind kind_;
  Shared shared_;
  Runtime runtime_;
};

}  // namespace engine
