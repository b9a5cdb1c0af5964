#pragma once
// The bonus crowd as content (content/bonus/crowd.json): the model every bonus racer wears and,
// per racer, its name, its body colour and its formation slot (in the driver's local space, so
// the same formation stands at every gathering point). Format in docs/bonus.md.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/json/result.h"

struct BonusCrowdRacer {
  std::string name;
  engine::Color color = engine::Color::White();
  engine::Vec3 slot;
};

struct BonusCrowdDefinition {
  int characterId = 0;
  std::vector<BonusCrowdRacer> racers;
};

/// Racers the level is made for; a file with fewer is refused.
inline constexpr size_t kMinCrowd = 2;

engine::Result<BonusCrowdDefinition> ParseBonusCrowd(std::string_view json, std::string_view source);
engine::Result<BonusCrowdDefinition> LoadBonusCrowd(const std::string& path);
/// The file's crowd, or a built-in crowd of ten in two rows with a warning naming the problem.
BonusCrowdDefinition LoadBonusCrowdOrDefault(const std::string& path);
BonusCrowdDefinition DefaultBonusCrowd();
