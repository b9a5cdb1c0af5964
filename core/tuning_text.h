#pragma once
// Reading the comma lists of the tuning values and of the stored completed levels.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/firebase_levels.h"

namespace tuning_text {

/// Pieces between separators; "a,,b" gives three pieces, "" gives one empty piece.
std::vector<std::string_view> Split(std::string_view text, char separator);
/// Blanks (spaces, tabs, line breaks) trimmed from both ends.
std::string_view Trim(std::string_view text);
/// A decimal 32-bit integer with an optional sign; surrounding blanks allowed; nothing else.
std::optional<int32_t> ParseInt(std::string_view token);
/// A finite decimal number; surrounding blanks allowed.
std::optional<double> ParseNumber(std::string_view token);

/// Parses a comma list of integers; each token that does not parse is skipped with the warning
/// `warningPrefix` + token.
std::vector<int32_t> ParseIntList(std::string_view text, std::string_view warningPrefix);

/// Parses the LevelInfo format: comma-separated entries, each a dot-separated list of integers
/// (level id, then stage ids in track order).
FirebaseLevels ParseLevelInfo(std::string_view text);

/// Ids joined by "," without blanks ("-1,0,1").
std::string JoinIds(const std::vector<int32_t>& ids);

}  // namespace tuning_text
