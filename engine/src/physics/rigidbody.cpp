/*
 * Gives a game object's rigid body its settings, motion and forces, working on the slot the
 * physics world keeps for it. Setters store their value in the component first, so it survives
 * while no body exists; those that affect how the body is built then notify the world, and calls
 * that depend on the built body flush such pending changes before touching it. Forces and torques
 * gather in the slot, while impulses and velocity changes act on the Bullet body at once. Poses go
 * through the object's transform, except for move targets, which wait in the slot.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

#include "bullet_math.h"
#include "world_impl.h"

namespace engine {

using physics_internal::FromBt;
using physics_internal::ToBt;

namespace {
// NaN and both infinities become 0, as do negatives, so a bad drag value turns into no drag.
float NonNegative(float v) { return std::isfinite(v) ? std::max(0.0f, v) : 0.0f; }

// The body's inertia tensor (or its inverse) in world axes, from the principal moments built
// with its shape; a zero moment (no shape yet) stays zero either way.
btMatrix3x3 WorldInertia(const physics_internal::BodySlot& s, bool inverse) {
  btVector3 d = s.inertia;
  if (inverse)
    for (int i = 0; i < 3; ++i) d[i] = d[i] > 0 ? 1.0f / d[i] : 0.0f;
  const btMatrix3x3& r = s.bt->getWorldTransform().getBasis();
  // scaled() multiplies the columns of the rotation R by the moments, so this is R·D·Rᵀ: rotate
  // into body axes, apply the principal moments, rotate back.
  return r.scaled(d) * r.transpose();
}

// The linear factor scales only the added part: an axis with factor 0 gains nothing and keeps the
// velocity it had.
void AddVelocity(btRigidBody& body, const btVector3& dv) {
  body.setLinearVelocity(body.getLinearVelocity() + dv * body.getLinearFactor());
}
}  // namespace

// Copies the settings only. The slot stays with the original, since two components sharing one
// would both try to remove it; the stored velocities are not taken over either.
Rigidbody::Rigidbody(const Rigidbody& other) : Component(other), settings_(other.settings_) {}

Rigidbody::~Rigidbody() {
  if (runtime_.world && runtime_.slot) runtime_.world->Internal().Remove(*this);
}

// With no current world the component stays without a body, and the setters below then just store
// their values.
void Rigidbody::OnEnable() {
  PhysicsWorld* world = PhysicsWorld::Current();
  if (!world) return;
  runtime_.world = world;
  world->Internal().Add(*this);
}

void Rigidbody::OnDisable() {
  // Remove needs the world pointer, so it is cleared afterwards; the destructor then finds no
  // world and does not remove the body a second time.
  if (runtime_.world) runtime_.world->Internal().Remove(*this);
  runtime_.world = nullptr;
}

// Operations that read the built body (inertia, freeze factors, activation) build pending
// changes first; with nothing pending this is a flag test.
static physics_internal::BodySlot* Built(Rigidbody& rb, PhysicsWorld* world) {
  if (rb.Slot() && world) world->Internal().Flush();
  return rb.Slot();
}

// Without a slot there is nothing to notify: settings_ already holds the new value.
void Rigidbody::SettingsChanged() {
  if (runtime_.slot) runtime_.world->Internal().BodyChanged(*runtime_.slot);
}

void Rigidbody::SetMass(float kg) {
  // The floor keeps the mass above zero because AddForce divides by it. 0 and -5 both give 0.0001
  // kg; NaN or infinity gives 1 kg.
  settings_.mass = std::isfinite(kg) ? std::max(kg, 1e-4f) : 1.0f;
  SettingsChanged();
}
void Rigidbody::SetDrag(float drag) { settings_.drag = NonNegative(drag); }
void Rigidbody::SetAngularDrag(float drag) { settings_.angularDrag = NonNegative(drag); }
void Rigidbody::SetUseGravity(bool on) {
  // Setting the same value again returns early, so the world is not told of a change that did not
  // happen.
  if (settings_.useGravity == on) return;
  settings_.useGravity = on;
  SettingsChanged();
}
void Rigidbody::SetKinematic(bool on) {
  if (settings_.kinematic == on) return;
  settings_.kinematic = on;
  SettingsChanged();
}
void Rigidbody::SetConstraints(uint32_t freezeFlags) {
  // Bits outside kFreezeAll are dropped before they are stored.
  settings_.constraints = freezeFlags & kFreezeAll;
  SettingsChanged();
}
void Rigidbody::SetContinuousCollision(bool on) {
  settings_.continuous = on;
  SettingsChanged();
}
void Rigidbody::SetGyroscopicForces(bool on) {
  if (settings_.gyroscopic == on) return;
  settings_.gyroscopic = on;
  SettingsChanged();
}

Vec3 Rigidbody::Velocity() const {
  return runtime_.slot ? FromBt(runtime_.slot->Body()->getLinearVelocity()) : velocity_;
}
// The value is stored even when no body can take it. Once there is a slot, Velocity() reads the
// body instead, so an axis with linear factor 0 reads back as 0 whatever was asked for.
void Rigidbody::SetVelocity(Vec3 v) {
  if (!physics_internal::Finite(v)) return;
  velocity_ = v;
  if (!Built(*this, runtime_.world) || settings_.kinematic) return;
  runtime_.slot->Body()->setLinearVelocity(ToBt(v) * runtime_.slot->Body()->getLinearFactor());
  runtime_.slot->Body()->activate(true);
}
Vec3 Rigidbody::AngularVelocity() const {
  return runtime_.slot ? FromBt(runtime_.slot->Body()->getAngularVelocity()) : angularVelocity_;
}
void Rigidbody::SetAngularVelocity(Vec3 w) {
  if (!physics_internal::Finite(w)) return;
  angularVelocity_ = w;
  if (!Built(*this, runtime_.world) || settings_.kinematic) return;
  runtime_.slot->Body()->setAngularVelocity(ToBt(w) * runtime_.slot->Body()->getAngularFactor());
  runtime_.slot->Body()->activate(true);
}

// The slot's offset is in the object's axes, so it is turned by the rotation before being added.
// Without a slot the object's position stands in for the centre of mass.
Vec3 Rigidbody::WorldCenterOfMass() const {
  Vec3 offset = runtime_.slot ? FromBt(runtime_.slot->offset.getOrigin()) : Vec3{};
  return Position() + Rotation() * offset;
}

// v + w × r, with r measured from the centre of mass. With v = (1,0,0), w = (0,0,2) and a point 3
// units along x from the centre, the result is (1,6,0).
Vec3 Rigidbody::GetPointVelocity(Vec3 worldPoint) const {
  return Velocity() + Cross(AngularVelocity(), worldPoint - WorldCenterOfMass());
}

// A pending MovePosition target wins over the transform, so code that moves the body and reads it
// back sees the target.
Vec3 Rigidbody::Position() const {
  auto* s = runtime_.slot;
  return s && s->hasMovePosition ? s->movePosition : GetTransform().Position();
}
Quat Rigidbody::Rotation() const {
  auto* s = runtime_.slot;
  return s && s->hasMoveRotation ? s->moveRotation : GetTransform().Rotation();
}

// The transform is the body's pose between steps; the world reads a changed transform as a
// teleport before the next step.
void Rigidbody::SetPosition(Vec3 position) {
  if (!physics_internal::Finite(position)) return;
  // Drops a pending move; otherwise Position() would go on returning the old target instead of
  // this pose.
  if (runtime_.slot) runtime_.slot->hasMovePosition = false;
  GetTransform().SetPosition(position);
}

void Rigidbody::SetRotation(Quat rotation) {
  // One NaN or infinite component makes the whole sum non-finite, so a single test covers all
  // four.
  if (!std::isfinite(rotation.x + rotation.y + rotation.z + rotation.w)) return;
  if (runtime_.slot) runtime_.slot->hasMoveRotation = false;
  GetTransform().SetRotation(rotation.Normalized());
}

// Force and Acceleration add to the slot's total; Impulse and VelocityChange alter the velocity
// immediately. At 2 kg, an Acceleration of 10 adds a force of 20, and an Impulse of 10 adds a
// velocity of 5.
void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  auto* s = Built(*this, runtime_.world);
  if (!s || settings_.kinematic || !physics_internal::Finite(force)) return;
  btRigidBody& body = *s->Body();
  switch (mode) {
    case ForceMode::Force: s->force += ToBt(force); break;
    case ForceMode::Acceleration: s->force += ToBt(force * settings_.mass); break;
    case ForceMode::Impulse: AddVelocity(body, ToBt(force / settings_.mass)); break;
    case ForceMode::VelocityChange: AddVelocity(body, ToBt(force)); break;
  }
  // A sleeping body is not simulated, so it has to be woken for the change to show.
  body.activate(true);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  auto* s = Built(*this, runtime_.world);
  if (!s || settings_.kinematic || !physics_internal::Finite(torque)) return;
  btRigidBody& body = *s->Body();
  btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: s->torque += t; break;
    // The angular counterpart of force = mass × acceleration: the world inertia turns the wanted
    // angular acceleration into a torque.
    case ForceMode::Acceleration: s->torque += WorldInertia(*s, false) * t; break;
    case ForceMode::Impulse:
      // A principal moment of 0 has an inverse of 0, so the impulse adds no spin about that axis
      // rather than dividing by zero.
      body.setAngularVelocity(body.getAngularVelocity() + (WorldInertia(*s, true) * t) * body.getAngularFactor());
      break;
    case ForceMode::VelocityChange: body.setAngularVelocity(body.getAngularVelocity() + t * body.getAngularFactor()); break;
  }
  body.activate(true);
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode) {
  if (!runtime_.slot || !physics_internal::Finite(worldPosition)) return;
  // The lever arm runs from the centre of mass, so a force through that centre gives no torque. A
  // non-finite force is not tested here, as AddForce and AddTorque each reject it.
  Vec3 torque = Cross(worldPosition - WorldCenterOfMass(), force);
  AddForce(force, mode);
  AddTorque(torque, mode);
}

// Only records the target; the transform is left alone. A later call replaces an earlier target,
// and without a slot the call is dropped.
void Rigidbody::MovePosition(Vec3 position) {
  if (!runtime_.slot || !physics_internal::Finite(position)) return;
  runtime_.slot->movePosition = position;
  runtime_.slot->hasMovePosition = true;
}

void Rigidbody::MoveRotation(Quat rotation) {
  if (!runtime_.slot || !std::isfinite(rotation.x + rotation.y + rotation.z + rotation.w)) return;
  runtime_.slot->moveRotation = rotation;
  runtime_.slot->hasMoveRotation = true;
}

void Rigidbody::WakeUp() {
  if (runtime_.slot && !settings_.kinematic) runtime_.slot->Body()->activate(true);
}

void Rigidbody::Sleep() {
  if (!Built(*this, runtime_.world) || settings_.kinematic) return;
  btRigidBody& body = *runtime_.slot->Body();
  // Velocities are cleared before the state changes, so a body woken later starts from rest.
  body.setLinearVelocity(btVector3(0, 0, 0));
  body.setAngularVelocity(btVector3(0, 0, 0));
  body.setActivationState(ISLAND_SLEEPING);
}

// A kinematic body, or one without a slot, reports false.
bool Rigidbody::IsSleeping() const {
  return runtime_.slot && !settings_.kinematic && !runtime_.slot->Body()->isActive();
}

}  // namespace engine
