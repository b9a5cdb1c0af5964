#include "obstacles/cannon_reflect.h"

#include "engine/physics/collision.h"
#include "engine/scene/transform.h"

namespace {
constexpr float kHopSpeed = 3.0f;
}

void CannonReflect::OnCollisionEnter(const engine::Collision& collision) {
  if (collision.rigidbody != nullptr) return;  // a body of its own (a racer, another ball)
  if (engine::Rigidbody* body = rigid.Get())
    body->SetVelocity(engine::Vec3::Up() * kHopSpeed + GetTransform().Forward() * kHopSpeed);
}
