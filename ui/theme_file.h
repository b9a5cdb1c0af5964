#pragma once
// Themes as content: content/themes/themes.json lists theme names in rotation order, and each name
// N is the file content/themes/N.json:
//
//   {"name": "candy_sunset",
//    "themeColorSet": {"skyBoxTop": [0.95, 0.45, 0.65, 1], "skyBoxMid": [...], "skyBoxBottom": [...],
//                      "CloudTop": [...], "waterFar": [...], "waterMain": [...]}}
//
// Colours are 3 or 4 numbers in [0, 1] (alpha 1 when left out). Every error names the file and the
// field. A broken, empty or missing theme file is refused with a warning and the others are used;
// when no theme is left the caller falls back to its one built-in theme.

#include <string>
#include <string_view>
#include <vector>

#include "engine/json/result.h"
#include "ui/theme.h"

namespace theme_file {

/// One theme from the text of a theme file; `source` names it in errors.
engine::Result<Theme> ParseTheme(std::string_view text, std::string_view source);
engine::Result<Theme> ReadTheme(const std::string& path);

/// The theme names of a list file's text, in order. Names must be plain file names (letters,
/// digits, '_' and '-'), since each becomes a path in the theme folder; another entry is left out
/// with a warning.
engine::Result<std::vector<std::string>> ParseThemeList(std::string_view text, std::string_view source);

/// Reads `directory`/themes.json and every theme it names. Each problem is one warning (file and
/// field) and leaves that theme out; the result may be empty.
std::vector<Theme> LoadThemes(const std::string& directory);

}  // namespace theme_file
