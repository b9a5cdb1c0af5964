/*
 * Keeps the settings of joint components and has the world rebuild or update its side when they
 * change. Setters work with or without a slot; SettingsChanged reaches the world only when there
 * is one. Two flags decide what is measured afresh: frameTaken for the connected side's rotation,
 * connectedAnchorTaken for its anchor point. A setter must clear the flag its value affects before
 * it calls SettingsChanged.
 */
#include <algorithm>
#include <cmath>

#include "engine/physics/character_joint.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene.h"
#include "world_impl.h"

namespace engine {

namespace {
bool Finite(Vec3 v) { return std::isfinite(v.x + v.y + v.z); }
float FiniteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

Joint::~Joint() {
  if (runtime_.world && runtime_.slot) runtime_.world->Internal().Remove(*this);
}

void Joint::OnEnable() {
  PhysicsWorld* world = PhysicsWorld::Current();
  if (!world) return;
  runtime_.world = world;
  world->Internal().Add(*this);
}

void Joint::OnDisable() {
  if (runtime_.world) runtime_.world->Internal().Remove(*this);
  runtime_.world = nullptr;
}

void Joint::OnCloned(const CloneMap& map) { shared_.connected = map.Map(shared_.connected); }

void Joint::SettingsChanged() {
  if (runtime_.slot) runtime_.world->Internal().JointChanged(*runtime_.slot);
}

void Joint::SetConnectedBody(Rigidbody* body) {
  shared_.connected = Ref<Rigidbody>(body);
  shared_.connectedAnchorTaken = false;
  // The kept rotation was measured against the previous body, so the next build must take it from
  // the current poses.
  if (runtime_.slot) runtime_.slot->frameTaken = false;
  SettingsChanged();
}

void Joint::SetAnchor(Vec3 anchor) {
  if (!Finite(anchor)) return;
  shared_.anchor = anchor;
  // Only the anchor point is marked for taking again. The frame rotation does not depend on it, so
  // the rest pose survives.
  shared_.connectedAnchorTaken = false;
  SettingsChanged();
}

void Joint::SetAxis(Vec3 axis) {
  if (!Finite(axis)) return;
  shared_.axis = axis;
  // The kept rotation contains the old axis. If it stayed, the two frames would disagree after a
  // rebuild and the joint would twist the bodies.
  if (runtime_.slot) runtime_.slot->frameTaken = false;
  SettingsChanged();
}

void Joint::SetConnectedAnchor(Vec3 anchor) {
  if (!Finite(anchor)) return;
  shared_.connectedAnchor = anchor;
  // An anchor given by hand turns the automatic one off.
  shared_.autoConnectedAnchor = false;
  SettingsChanged();
}

void Joint::SetAutoConfigureConnectedAnchor(bool on) {
  shared_.autoConnectedAnchor = on;
  if (on) shared_.connectedAnchorTaken = false;
  SettingsChanged();
}

void Joint::SetEnableCollision(bool on) {
  shared_.enableCollision = on;
  SettingsChanged();
}

void Joint::SetSolverIterations(int iterations) {
  shared_.solverIterations = std::clamp(iterations, 0, 100);
  SettingsChanged();
}

// A slot alone is not enough, since its constraint can be null.
bool Joint::IsBuilt() const { return runtime_.slot && runtime_.slot->constraint; }

Vec3 Joint::WorldAnchor() const { return GetTransform().TransformPoint(shared_.anchor); }

Vec3 Joint::WorldConnectedAnchor() const {
  // With an empty id the joint holds to the world, and the stored anchor is already a world
  // position.
  if (shared_.connected.Id() == ObjectId{}) return shared_.connectedAnchor;
  Rigidbody* other = shared_.connected.Get();
  // A body that was set but no longer exists gives the joint's own anchor.
  return other ? other->GetTransform().TransformPoint(shared_.connectedAnchor) : WorldAnchor();
}

void CharacterJoint::SetSwingAxis(Vec3 axis) {
  if (!Finite(axis)) return;
  swingAxis_ = axis;
  if (Slot()) Slot()->frameTaken = false;
  SettingsChanged();
}

void CharacterJoint::SetTwistLimits(float lowDegrees, float highDegrees) {
  // A non-finite limit keeps its earlier value, each side on its own.
  lowTwist_ = FiniteOr(lowDegrees, lowTwist_);
  highTwist_ = FiniteOr(highDegrees, highTwist_);
  SettingsChanged();
}

void CharacterJoint::SetSwingLimits(float swing1Degrees, float swing2Degrees) {
  swing1_ = FiniteOr(swing1Degrees, swing1_);
  swing2_ = FiniteOr(swing2Degrees, swing2_);
  SettingsChanged();
}

void CharacterJoint::SetAnchorErrorCorrection(float share) {
  anchorErrorCorrection_ = Clamp(FiniteOr(share, 0.0f), 0.0f, 1.0f);
  SettingsChanged();
}

void HingeJoint::SetLimits(bool use, float minDegrees, float maxDegrees) {
  useLimits_ = use;
  float lo = Clamp(FiniteOr(minDegrees, 0.0f), -180.0f, 180.0f);
  float hi = Clamp(FiniteOr(maxDegrees, 0.0f), -180.0f, 180.0f);
  // Limits given the wrong way round are swapped: (90, -45) is stored as -45 and 90. Bullet takes
  // a low limit above the high one as no limit at all.
  min_ = lo < hi ? lo : hi;
  max_ = lo < hi ? hi : lo;
  SettingsChanged();
}

void HingeJoint::SetMotor(bool use, float targetDegreesPerSecond, float maxForce) {
  useMotor_ = use;
  motorSpeed_ = FiniteOr(targetDegreesPerSecond, 0.0f);
  motorForce_ = std::fabs(FiniteOr(maxForce, 0.0f));
  SettingsChanged();
}

float HingeJoint::Angle() const {
  if (!IsBuilt()) return 0.0f;
  // The cast relies on Configure making a btHingeConstraint for this kind of joint.
  auto* hinge = static_cast<btHingeConstraint*>(Slot()->constraint.get());
  return hinge->getHingeAngle() * kRad2Deg;
}

}  // namespace engine
