#pragma once
// A sphere; its radius scales with the largest axis of the object's world scale.

#include "engine/physics/collider.h"

namespace engine {

class SphereCollider final : public Collider {
 public:
  SphereCollider() : Collider(Kind::Sphere) {}
  SphereCollider(const SphereCollider&) = default;

  float Radius() const { return radius_; }
  void SetRadius(float radius);

 private:
  float radius_ = 0.5f;
};

}  // namespace engine
