#pragma once
// Builds the bone bodies of a round-bodied humanoid ragdoll: pelvis, chest, head, upper and lower
// arms and legs (eleven bodies), each a scene object with a collider and a kinematic Rigidbody,
// joined to its parent bone by a CharacterJoint with limits. The trunk and limbs collide as boxes,
// which stop once down (capsules keep rolling on flat ground); the head is a sphere held by the
// neck. Only joined bones may overlap at rest. The bones are posed as a T: legs
// straight down, arms straight out along x, facing +z; at scale 1 the feet touch y = 0 and the
// head's top is at y = 1.34 in the parent's space.
//
// Hierarchy and names:
//   Pelvis ─ Chest ─ Head
//          │       ├ UpperArm.L ─ LowerArm.L
//          │       └ UpperArm.R ─ LowerArm.R
//          ├ UpperLeg.L ─ LowerLeg.L
//          └ UpperLeg.R ─ LowerLeg.R

#include "engine/ragdoll/ragdoll.h"

namespace engine {

class GameObject;

struct HumanoidRagdollDef {
  /// Multiplies every length (not the masses).
  float scale = 1.0f;
  /// Total mass in kilograms, shared out by bone size.
  float mass = 10.0f;
  /// Damping that lets a fallen body settle instead of rocking.
  float drag = 0.1f;
  float angularDrag = 0.8f;
};

/// Builds the bones under `parent` and returns the Ragdoll on `parent` (added, or the one already
/// there), set to the new pelvis and in the animated state.
Ragdoll& BuildHumanoidRagdoll(GameObject& parent, const HumanoidRagdollDef& def = {});

}  // namespace engine
