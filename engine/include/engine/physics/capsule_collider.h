#pragma once
// A capsule along one local axis. Height is the full length including both caps; a height below
// twice the radius gives a sphere.

#include "engine/physics/collider.h"

namespace engine {

class CapsuleCollider final : public Collider {
 public:
  enum class Axis { X = 0, Y = 1, Z = 2 };

  CapsuleCollider() : Collider(Kind::Capsule) {}
  CapsuleCollider(const CapsuleCollider&) = default;

  float Radius() const { return radius_; }
  void SetRadius(float radius);
  float Height() const { return height_; }
  void SetHeight(float height);
  Axis Direction() const { return direction_; }
  void SetDirection(Axis axis);

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  Axis direction_ = Axis::Y;
};

}  // namespace engine
