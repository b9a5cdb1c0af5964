#pragma once
// What a character model file (content/characters/*.json, docs/characters.md) describes: the
// shapes, sizes and colours of a round-bodied racer's parts. Lengths are metres; the model
// stands with its feet on y = 0 and faces +z. Right-side positions are given; the left side
// mirrors them. The defaults make a plain racer, the fallback when no file can be read.

#include <string>
#include <vector>

#include "engine/core/math.h"

enum class CharacterShape { Sphere, Capsule, Box, Cylinder };

/// One solid part: a unit primitive scaled to `size` (the full extent along x, y and z).
struct CharacterPartDefinition {
  CharacterShape shape = CharacterShape::Sphere;
  engine::Vec3 size = {0.2f, 0.2f, 0.2f};
  engine::Color color = engine::Color::White();
};

/// An ornament fixed to a joint: ears, antennae, a visor, a tail.
struct CharacterExtraDefinition {
  std::string name = "Extra";
  /// A joint name of the rig ("pelvis", "chest", "head", "upperArmLeft", … see CharacterJoint).
  std::string joint = "head";
  CharacterPartDefinition part;
  /// Relative to the joint; Euler degrees.
  engine::Vec3 position, rotation;
  /// Also put a copy mirrored across x = 0 (a pair of ears from one entry).
  bool mirror = false;
};

struct CharacterDefinition {
  int characterId = 0;
  std::string name = "Racer";
  /// The file it came from (for messages); empty for built-in definitions.
  std::string source;

  /// The shirt shown until a shirt texture is put on the body.
  engine::Color shirtColor = engine::Color::FromBytes(255, 120, 160);

  /// The round body, carrying the shirt.
  CharacterPartDefinition body = {CharacterShape::Capsule, {0.62f, 0.8f, 0.55f}, engine::Color::White()};
  /// Height of the body's centre above the pelvis.
  float bodyCenter = 0.32f;

  CharacterPartDefinition head = {CharacterShape::Sphere, {0.5f, 0.48f, 0.48f}, engine::Color::FromBytes(255, 214, 180)};
  /// Centre of the head relative to the pelvis.
  engine::Vec3 headCenter = {0, 0.92f, 0};

  /// Eyes on the front of the head; none when `eyeSize` is 0.
  engine::Color eyeColor = engine::Color::FromBytes(30, 30, 40);
  float eyeSize = 0.09f;
  /// Distance between the eyes' centres, and their height above the head's centre.
  float eyeSpacing = 0.17f;
  float eyeHeight = 0.04f;

  /// Right shoulder relative to the pelvis.
  engine::Vec3 shoulder = {0.34f, 0.55f, 0};
  /// Shoulder to wrist (upper arm and forearm are half each).
  float armLength = 0.42f;
  float armThickness = 0.14f;
  engine::Color armColor = engine::Color::FromBytes(255, 214, 180);
  CharacterPartDefinition hand = {CharacterShape::Sphere, {0.16f, 0.16f, 0.16f}, engine::Color::FromBytes(255, 214, 180)};

  /// Right hip relative to the pelvis.
  engine::Vec3 hip = {0.15f, 0, 0};
  /// Hip to ankle (thigh and shin are half each).
  float legLength = 0.4f;
  float legThickness = 0.17f;
  engine::Color legColor = engine::Color::FromBytes(70, 90, 160);
  CharacterPartDefinition foot = {CharacterShape::Box, {0.17f, 0.09f, 0.26f}, engine::Color::FromBytes(60, 60, 70)};

  std::vector<CharacterExtraDefinition> extras;
};
