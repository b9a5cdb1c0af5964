#pragma once
// The overall turn of a stage; level generation alternates turning stages by it.

#include <cstdint>
#include <optional>
#include <string_view>

enum class StageDirection : int32_t { Straight = 0, Right = 1, Left = 2 };

std::string_view StageDirectionName(StageDirection direction);
std::optional<StageDirection> ParseStageDirection(std::string_view name);
