/*
 * Ties collider components to the current physics world and passes on changes to their settings.
 * Enabling records the world and adds the collider; disabling removes it and clears the record.
 * Setters store their value even outside a world, and the world hears of it only while the
 * collider has a slot.
 */
#include <cmath>

#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "world_impl.h"

namespace engine {

Collider::~Collider() {
  // A collider destroyed while still in the world has to leave it first. After OnDisable the world
  // is null, so nothing is removed twice.
  if (runtime_.world && runtime_.slot) runtime_.world->Internal().Remove(*this);
}

void Collider::OnEnable() {
  PhysicsWorld* world = PhysicsWorld::Current();
  if (!world) return;
  runtime_.world = world;
  world->Internal().Add(*this);
}

void Collider::OnDisable() {
  if (runtime_.world) runtime_.world->Internal().Remove(*this);
  runtime_.world = nullptr;
}

void Collider::ShapeChanged() {
  if (runtime_.slot) runtime_.world->Internal().ShapeChanged(*runtime_.slot);
}

void Collider::SetTrigger(bool on) {
  if (shared_.isTrigger == on) return;
  shared_.isTrigger = on;
  // A trigger is a body of its own; a solid collider joins its rigid body.
  if (runtime_.slot) runtime_.world->Internal().Reattach(*runtime_.slot);
  ShapeChanged();
}

void Collider::SetCenter(Vec3 center) {
  // One sum tests all three components: NaN or infinity in any of them carries through, and
  // opposite infinities add up to NaN.
  if (!std::isfinite(center.x + center.y + center.z)) return;
  shared_.center = center;
  ShapeChanged();
}

void Collider::SetFriction(float friction) {
  // -0.5 is stored as 0, NaN or infinity as 0.6; there is no upper bound.
  shared_.friction = std::isfinite(friction) ? std::fmax(0.0f, friction) : 0.6f;
  ShapeChanged();
}

void Collider::SetBounciness(float bounciness) {
  shared_.bounciness = std::isfinite(bounciness) ? Clamp01(bounciness) : 0.0f;
  ShapeChanged();
}

Rigidbody* Collider::AttachedRigidbody() const {
  // The body already joined in the world wins. Without one, the nearest active and enabled rigid
  // body counts, starting at the collider's own object.
  if (runtime_.slot && runtime_.slot->body) return runtime_.slot->body->rigidbody;
  for (const Transform* t = &GetTransform(); t; t = t->Parent())
    if (Rigidbody* rb = t->Owner().GetComponent<Rigidbody>(); rb && rb->IsActiveAndEnabled()) return rb;
  return nullptr;
}

void BoxCollider::SetSize(Vec3 size) {
  if (!std::isfinite(size.x + size.y + size.z)) return;
  size_ = size;
  ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
  if (!std::isfinite(radius)) return;
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
  if (!std::isfinite(radius)) return;
  radius_ = radius;
  ShapeChanged();
}
void CapsuleCollider::SetHeight(float height) {
  if (!std::isfinite(height)) return;
  height_ = height;
  ShapeChanged();
}
void CapsuleCollider::SetDirection(Axis axis) {
  direction_ = axis;
  ShapeChanged();
}

void MeshCollider::SetSharedMesh(std::shared_ptr<const Mesh> mesh) {
  mesh_ = std::move(mesh);
  ShapeChanged();
}
void MeshCollider::SetConvex(bool convex) {
  convex_ = convex;
  ShapeChanged();
}

}  // namespace engine
