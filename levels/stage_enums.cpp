// Content names of the stage enumerations.

#include <array>

#include "levels/move_type.h"
#include "levels/point_data.h"
#include "levels/stage_direction.h"

namespace {
// A name's position is its enumerator's value: "climbUp" at index 3 is MoveType::climbUp.
// Reordering the list would change what content files mean without a compile error. The two tables
// below follow the same rule.
constexpr std::array<std::string_view, kMoveTypeCount> kMoveTypeNames = {
    "run", "unbalancedRun", "climbForward", "climbUp", "dance", "rope", "swing", "ramp", "zipline", "ladder"};
constexpr std::array<std::string_view, 3> kDirectionNames = {"Straight", "Right", "Left"};
constexpr std::array<std::string_view, 4> kPointStateNames = {"onGround", "onRamp", "onAir", "finished"};

// Exact, case-sensitive match: "ramp" gives index 7, "Ramp" gives nothing.
template <typename E, size_t N>
std::optional<E> Parse(const std::array<std::string_view, N>& names, std::string_view name) {
  for (size_t i = 0; i < N; ++i)
    if (names[i] == name) return static_cast<E>(i);
  return std::nullopt;
}
template <size_t N>
std::string_view NameOf(const std::array<std::string_view, N>& names, int value) {
  // The sign is tested before the cast, since a negative value would turn into a huge size_t. A
  // value outside the table, such as 12 among ten move types, yields "?", which no table contains
  // and so does not parse back.
  return value >= 0 && static_cast<size_t>(value) < N ? names[static_cast<size_t>(value)] : std::string_view("?");
}
}  // namespace

std::string_view MoveTypeName(MoveType type) { return NameOf(kMoveTypeNames, static_cast<int>(type)); }
std::optional<MoveType> ParseMoveType(std::string_view name) { return Parse<MoveType>(kMoveTypeNames, name); }
std::string_view StageDirectionName(StageDirection d) { return NameOf(kDirectionNames, static_cast<int>(d)); }
std::optional<StageDirection> ParseStageDirection(std::string_view name) {
  return Parse<StageDirection>(kDirectionNames, name);
}
std::string_view PointStateName(PointState s) { return NameOf(kPointStateNames, static_cast<int>(s)); }
std::optional<PointState> ParsePointState(std::string_view name) { return Parse<PointState>(kPointStateNames, name); }
