/*
 * Works out where a character's joints rest from its definition's sizes, and converts between
 * joints and their names.
 */
#include "characters/character_rig.h"

#include <array>

#include "characters/character_definition.h"

namespace {

// Indexed by the CharacterJoint value, so the order must follow the enum; both lookups below rely
// on it.
constexpr std::array<std::string_view, kCharacterJointCount> kJointNames = {
    "pelvis",       "chest",         "head",         "upperArmLeft",  "lowerArmLeft",
    "upperArmRight", "lowerArmRight", "upperLegLeft", "lowerLegLeft",  "upperLegRight",
    "lowerLegRight", "handLeft",      "handRight",    "footLeft",      "footRight"};

engine::Vec3 Mirror(engine::Vec3 v) { return {-v.x, v.y, v.z}; }

}  // namespace

std::string_view CharacterJointName(CharacterJoint joint) {
  int i = static_cast<int>(joint);
  return i >= 0 && i < kCharacterJointCount ? kJointNames[static_cast<size_t>(i)] : std::string_view{};
}

// The match is exact, including case. Count is no valid index into the rig's arrays, so test for
// it first.
CharacterJoint FindCharacterJoint(std::string_view name) {
  for (int i = 0; i < kCharacterJointCount; ++i)
    if (kJointNames[static_cast<size_t>(i)] == name) return static_cast<CharacterJoint>(i);
  return CharacterJoint::Count;
}

CharacterRig ComputeCharacterRig(const CharacterDefinition& d) {
  CharacterRig rig;
  rig.armLength = d.armLength;
  rig.legLength = d.legLength;
  rig.footHeight = d.foot.size.y;
  // The feet rest on the ground whatever height the hips are attached at.
  rig.hipHeight = d.legLength + rig.footHeight - d.hip.y;
  auto at = [&rig](CharacterJoint j) -> engine::Vec3& { return rig.restPosition[static_cast<size_t>(j)]; };
  // A leg of 0.5, a foot of 0.1 and hip.y of -0.1 give 0.7: the hips sit at 0.6 and the foot
  // joints at 0.1, one foot height above the ground.
  at(CharacterJoint::Pelvis) = {0, rig.hipHeight, 0};
  at(CharacterJoint::Chest) = {0, 0, 0};
  // The joint lies at the underside of the head, so the head tilts about its base.
  at(CharacterJoint::Head) = d.headCenter - engine::Vec3{0, d.head.size.y * 0.5f, 0};
  at(CharacterJoint::UpperArmRight) = d.shoulder;
  at(CharacterJoint::UpperArmLeft) = Mirror(d.shoulder);
  at(CharacterJoint::UpperLegRight) = d.hip;
  at(CharacterJoint::UpperLegLeft) = Mirror(d.hip);
  // Elbow and knee halve the limb; hand and foot hang the other half below them.
  const engine::Vec3 halfArm = {0, -d.armLength * 0.5f, 0}, halfLeg = {0, -d.legLength * 0.5f, 0};
  at(CharacterJoint::LowerArmLeft) = at(CharacterJoint::LowerArmRight) = halfArm;
  at(CharacterJoint::HandLeft) = at(CharacterJoint::HandRight) = halfArm;
  at(CharacterJoint::LowerLegLeft) = at(CharacterJoint::LowerLegRight) = halfLeg;
  at(CharacterJoint::FootLeft) = at(CharacterJoint::FootRight) = halfLeg;
  return rig;
}
