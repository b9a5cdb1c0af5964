/*
 * Picks one engine collider by the shape name, gives it the measures that shape uses, then applies
 * the shared settings through the base pointer. Any name other than box, sphere or capsule ends up
 * as a mesh collider, so a new shape needs its own branch before the last one.
 */
#include "levels/stage_colliders.h"

#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/sphere_collider.h"

void AddStageCollider(engine::GameObject& object, const StageColliderDef& def,
                      const std::shared_ptr<engine::Mesh>& mesh) {
  engine::Collider* collider = nullptr;
  if (def.shape == "box") {
    auto& box = object.AddComponent<engine::BoxCollider>();
    box.SetSize(def.size);
    collider = &box;
  } else if (def.shape == "sphere") {
    auto& sphere = object.AddComponent<engine::SphereCollider>();
    sphere.SetRadius(def.radius);
    collider = &sphere;
  } else if (def.shape == "capsule") {
    auto& capsule = object.AddComponent<engine::CapsuleCollider>();
    capsule.SetRadius(def.radius);
    capsule.SetHeight(def.height);
    collider = &capsule;
  } else {
    // Stage geometry is static scenery, so the triangle mesh itself collides (ramps, kickers).
    auto& meshCollider = object.AddComponent<engine::MeshCollider>();
    meshCollider.SetSharedMesh(mesh);
    collider = &meshCollider;
  }
  // Each branch above has set the pointer, so it cannot be null here.
  collider->SetCenter(def.center);
  collider->SetTrigger(def.trigger);
  collider->SetFriction(def.friction);
}
