#pragma once
// An axis-aligned box in the object's local space.

#include "engine/physics/collider.h"

namespace engine {

class BoxCollider final : public Collider {
 public:
  BoxCollider() : Collider(Kind::Box) {}
  BoxCollider(const BoxCollider&) = default;

  /// Full edge lengths (1, 1, 1 by default); negative values count by their magnitude.
  Vec3 Size() const { return size_; }
  void SetSize(Vec3 size);

 private:
  Vec3 size_ = Vec3::One();
};

}  // namespace engine
