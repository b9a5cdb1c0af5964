#pragma once
// The joints of the racer and their rest layout, derived once from a CharacterDefinition.
//
//   pelvis ─┬─ chest ─┬─ head
//           │         ├─ upperArm ─ lowerArm ─ hand   (each side)
//           └─ upperLeg ─ lowerLeg ─ foot              (each side)
//
// The pelvis, chest, head and limbs are also the bodies a ragdoll wants.

#include <array>
#include <string_view>

#include "engine/core/math.h"

struct CharacterDefinition;

enum class CharacterJoint : int {
  Pelvis,
  Chest,
  Head,
  UpperArmLeft,
  LowerArmLeft,
  UpperArmRight,
  LowerArmRight,
  UpperLegLeft,
  LowerLegLeft,
  UpperLegRight,
  LowerLegRight,
  // End points: not posed, they ride on the joint above.
  HandLeft,
  HandRight,
  FootLeft,
  FootRight,
  Count
};

inline constexpr int kCharacterJointCount = static_cast<int>(CharacterJoint::Count);
/// The joints the pose sets, Pelvis … LowerLegRight.
inline constexpr int kPosedJointCount = static_cast<int>(CharacterJoint::HandLeft);

/// "pelvis", "upperArmLeft", … (the names model files use for extras).
std::string_view CharacterJointName(CharacterJoint joint);
/// The joint of that name, or Count.
CharacterJoint FindCharacterJoint(std::string_view name);

struct CharacterRig {
  /// Each joint's rest position relative to its parent joint (the pelvis: to the model's rig
  /// root, with the feet on y = 0).
  std::array<engine::Vec3, kCharacterJointCount> restPosition{};
  float armLength = 0, legLength = 0, footHeight = 0;
  /// Height of the pelvis at rest: leg length plus foot height.
  float hipHeight = 0;
};

CharacterRig ComputeCharacterRig(const CharacterDefinition& definition);
