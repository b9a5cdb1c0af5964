#pragma once
// Position, rotation and scale of a scene object relative to its parent. World values are
// cached and recomputed lazily after a change anywhere above.

#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class GameObject;

enum class Space { World, Self };

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& Owner() const { return *owner_; }

  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p);
  Quat LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q);
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s);
  /// Local Euler angles in degrees, each in [0, 360).
  Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 deg) { SetLocalRotation(Quat::Euler(deg)); }

  Vec3 Position() const;
  void SetPosition(Vec3 p);
  Quat Rotation() const;
  void SetRotation(Quat q);
  void SetPositionAndRotation(Vec3 p, Quat q);
  Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(Vec3 deg) { SetRotation(Quat::Euler(deg)); }
  /// World scale as the product of the scales up the hierarchy (exact without skew).
  Vec3 LossyScale() const;

  Vec3 Right() const { return Rotation() * Vec3::Right(); }
  Vec3 Up() const { return Rotation() * Vec3::Up(); }
  Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
  /// Turns the object so that its forward is `direction` (up kept as close to world up as possible).
  void SetForward(Vec3 direction) { SetRotation(Quat::LookRotation(direction)); }
  void LookAt(Vec3 worldPoint, Vec3 up = Vec3::Up());
  void Translate(Vec3 delta, Space space = Space::Self);
  void Rotate(Vec3 eulerDegrees, Space space = Space::Self);

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
  Vec3 InverseTransformDirection(Vec3 world) const { return Rotation().Inverse() * world; }
  /// A vector (affected by scale and rotation, not by position) to world space.
  Vec3 TransformVector(Vec3 local) const { return Rotation() * Scale(LossyScale(), local); }
  Mat4 LocalToWorldMatrix() const;

  Transform* Parent() const { return parent_; }
  /// Re-parents; with `worldPositionStays` the world pose is kept, otherwise the local one.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const { return children_[static_cast<size_t>(index)]; }
  const std::vector<Transform*>& Children() const { return children_; }
  int SiblingIndex() const;
  /// Direct child by name, or a path "a/b/c" of names; null when absent.
  Transform* Find(std::string_view path) const;
  Transform* Root();
  bool IsChildOf(const Transform& ancestor) const;

  /// Grows on every change of this transform or of one above it (a re-parent included);
  /// systems compare it with the value they saw to know when to resync. O(1) while the world
  /// pose is up to date, O(depth) after a change above that nobody has read yet.
  uint64_t Version() const;

 private:
  friend class Scene;
  void Touch();
  void MarkDirty();
  void UpdateWorld() const;

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3::One();

  mutable bool dirty_ = false;
  mutable Vec3 worldPosition_;
  mutable Quat worldRotation_;
  mutable Vec3 worldScale_ = Vec3::One();
  uint64_t version_ = 0;  // stamp of this node's last own change, from one global counter
  // Version() as of the last world refresh. A clean node has clean ancestors, and any change at or
  // above it marks it dirty, so while it stays clean this is still the largest stamp up the chain.
  mutable uint64_t worldVersion_ = 0;
};

}  // namespace engine
