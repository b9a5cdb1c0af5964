#pragma once
// The kind of movement on a stretch of track. Each value has its own movement animation, and the
// value doubles as the animator layer of that animation, so the numbering is fixed.

#include <cstdint>
#include <optional>
#include <string_view>

enum class MoveType : int32_t {
  run = 0,
  unbalancedRun = 1,
  climbForward = 2,
  climbUp = 3,
  dance = 4,
  rope = 5,
  swing = 6,
  ramp = 7,
  zipline = 8,
  ladder = 9,
};

inline constexpr int kMoveTypeCount = 10;

/// The name as written in content files ("run", "climbUp", ...).
std::string_view MoveTypeName(MoveType type);
/// Parses a content name; empty for an unknown name.
std::optional<MoveType> ParseMoveType(std::string_view name);
