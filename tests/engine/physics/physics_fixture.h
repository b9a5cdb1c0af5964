#pragma once
// A headless engine with a physics world, and builders for the bodies the tests drop and push.

#include <memory>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "support/scene_test.h"

namespace physicstest {

class PhysicsTest : public testsupport::SceneTest {
 protected:
  explicit PhysicsTest(engine::PhysicsSettings settings = {})
      : world_(Engine().AddSystem(std::make_unique<engine::PhysicsWorld>(settings))) {}

  engine::PhysicsWorld& World() { return world_; }

  /// A static box of the given size centred at `position`.
  engine::GameObject& Ground(engine::Vec3 position = {0, -0.5f, 0}, engine::Vec3 size = {20, 1, 20}) {
    engine::GameObject& o = Create("ground");
    o.GetTransform().SetPosition(position);
    o.AddComponent<engine::BoxCollider>().SetSize(size);
    return o;
  }
  /// A dynamic ball of radius 0.5 and mass 1.
  engine::Rigidbody& Ball(engine::Vec3 position, const char* name = "ball") {
    engine::GameObject& o = Create(name);
    o.GetTransform().SetPosition(position);
    o.AddComponent<engine::SphereCollider>();
    return o.AddComponent<engine::Rigidbody>();
  }
  /// Runs `count` world steps of `step` seconds directly.
  void Simulate(int count, float step = 0.02f) {
    for (int i = 0; i < count; ++i) world_.Simulate(step);
  }

 private:
  engine::PhysicsWorld& world_;
};

}  // namespace physicstest
