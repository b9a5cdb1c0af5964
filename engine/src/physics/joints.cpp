/*
 * Turns a joint component into a Bullet constraint. MakeConstraint expresses one shared joint
 * frame in the local space of each body, and Configure then picks the constraint type and sets its
 * limits and motor. Both frames come from the same axes, so at the first build their rotations
 * coincide and the current pose becomes the rest pose.
 */
#include "joints.h"

#include <cmath>

#include "bullet_math.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/hinge_joint.h"
#include "engine/time/time.h"

namespace engine::physics_internal {
namespace {

btVector3 UnitOr(Vec3 v, btVector3 fallback) {
  // Vectors shorter than about 1e-6 have no usable direction and give the fallback.
  btVector3 b = ToBt(v);
  return b.length2() > 1e-12f ? b.normalized() : fallback;
}

// Joint frame in the object's local axes: x = twist axis, y = swing axis (made perpendicular).
btMatrix3x3 TwistSwingBasis(Vec3 axis, Vec3 swing) {
  btVector3 x = UnitOr(axis, {1, 0, 0});
  btVector3 y = ToBt(swing);
  // Takes out the part along x: for x = (1, 0, 0), a swing of (1, 1, 0) becomes (0, 1, 0). If
  // nothing is left, the swing was zero or parallel to x, and any perpendicular will do.
  y -= x * x.dot(y);
  if (y.length2() < 1e-12f) {
    btVector3 z;
    btPlaneSpace1(x, y, z);
  }
  y.normalize();
  btVector3 z = x.cross(y);
  // The constructor takes rows, so the three axes end up as columns.
  return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}

// Bullet's hinge turns about the frame's z axis.
btMatrix3x3 HingeBasis(Vec3 axis) {
  btVector3 n = UnitOr(axis, {1, 0, 0});
  btVector3 p, q;
  btPlaneSpace1(n, p, q);
  return btMatrix3x3(p.x(), q.x(), n.x(), p.y(), q.y(), n.y(), p.z(), q.z(), n.z());
}

btMatrix3x3 BasisOf(const Joint& joint) {
  if (joint.GetKind() == Joint::Kind::Hinge) return HingeBasis(joint.Axis());
  if (joint.GetKind() == Joint::Kind::Character)
    return TwistSwingBasis(joint.Axis(), static_cast<const CharacterJoint&>(joint).SwingAxis());
  return TwistSwingBasis(joint.Axis(), {0, 1, 0});
}

// Without a second body the joint holds to Bullet's shared fixed body, which has no mass and sits
// at the world origin.
btRigidBody& BodyOf(BodySlot* b) { return b ? *b->Body() : btTypedConstraint::getFixedBody(); }

std::unique_ptr<btTypedConstraint> Configure(Joint& joint, btRigidBody& ra, btRigidBody& rb, const btTransform& fa,
                                             const btTransform& fb) {
  switch (joint.GetKind()) {
    case Joint::Kind::Character: {
      auto& cj = static_cast<CharacterJoint&>(joint);
      auto c = std::make_unique<btConeTwistConstraint>(ra, rb, fa, fb);
      // Bullet's cone has a single twist span for both directions, so the larger one counts: -20
      // and 70 allow 70 degrees either way.
      float twist = std::fmax(std::fabs(cj.LowTwistLimit()), std::fabs(cj.HighTwistLimit()));
      // Swing 1 turns about the swing axis (frame y, Bullet's span 2), swing 2 about frame z.
      c->setLimit(std::fabs(cj.Swing2Limit()) * kDeg2Rad, std::fabs(cj.Swing1Limit()) * kDeg2Rad, twist * kDeg2Rad);
      // A linear axis (0..2) sets the error correction of the anchor rows alone, not the limits'.
      if (cj.AnchorErrorCorrection() > 0.0f) c->setParam(BT_CONSTRAINT_ERP, cj.AnchorErrorCorrection(), 0);
      return c;
    }
    case Joint::Kind::Hinge: {
      auto& hj = static_cast<HingeJoint&>(joint);
      auto c = std::make_unique<btHingeConstraint>(ra, rb, fa, fb);
      if (hj.UseLimits()) c->setLimit(hj.MinLimit() * kDeg2Rad, hj.MaxLimit() * kDeg2Rad);
      // Bullet wants the largest impulse per step, not a force: 50 at a step of 0.02 s gives 1.
      // The step length is read here, so a later change to it needs a new build.
      if (hj.UseMotor())
        c->enableAngularMotor(true, hj.MotorSpeed() * kDeg2Rad, std::fabs(hj.MotorForce()) * Time::FixedDeltaTime());
      return c;
    }
    case Joint::Kind::Fixed: return std::make_unique<btFixedConstraint>(ra, rb, fa, fb);
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<btTypedConstraint> MakeConstraint(Joint& joint, JointSlot& slot, BodySlot& a, BodySlot* b) {
  const Transform& ta = joint.GetTransform();
  btTransform poseA = PoseOf(ta);
  // The frames hold no scale, so it goes into the anchor: at scale 2, (0, 0.5, 0) becomes (0, 1,
  // 0).
  btVector3 anchorA = ToBt(Scale(ta.LossyScale(), joint.Anchor()));
  btQuaternion basisA;
  BasisOf(joint).getRotation(basisA);
  // The offset's inverse leads from the object's space to that of its Bullet body.
  btTransform frameA = a.offset.inverse() * btTransform(basisA, anchorA);

  btQuaternion worldFrame = poseA.getRotation() * basisA;
  btTransform frameB;
  if (b) {
    const Transform& tb = b->object->GetTransform();
    btTransform poseB = PoseOf(tb);
    // The joint's world rotation as seen from the connected body: with plain axes, A turned 30
    // degrees and B 90 about y, this keeps -60.
    if (!slot.frameTaken) slot.connectedFrame = poseB.getRotation().inverse() * worldFrame;
    frameB = b->offset.inverse() * btTransform(slot.connectedFrame, ToBt(Scale(tb.LossyScale(), joint.ConnectedAnchor())));
  } else {
    if (!slot.frameTaken) slot.connectedFrame = worldFrame;
    frameB = btTransform(slot.connectedFrame, ToBt(joint.ConnectedAnchor()));
  }
  // Later builds reuse the rotation until a setter clears this flag.
  slot.frameTaken = true;
  return Configure(joint, BodyOf(&a), BodyOf(b), frameA, frameB);
}

}  // namespace engine::physics_internal
