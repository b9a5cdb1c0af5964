#pragma once
// The result of a ray cast.

#include "engine/core/math.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;

struct RaycastHit {
  Collider* collider = nullptr;
  /// The rigid body the collider belongs to, or null for static scenery.
  Rigidbody* rigidbody = nullptr;
  /// The collider's object.
  GameObject* gameObject = nullptr;
  Vec3 point;
  /// Surface normal at the hit, facing the ray's origin.
  Vec3 normal;
  /// From the ray's origin to the point.
  float distance = 0;
};

/// Whether a query reports trigger colliders.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

}  // namespace engine
