#pragma once
// Pictures as content: PNG files read into sprites, and the writer the picture tools use. Content
// pictures live in content/ui/pictures/<name>.png and are found by name, like the built-in ones.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/sprite.h"

namespace engine::ui {

/// Reads a PNG (any channel count, converted to RGBA). Returns null and sets `error` (naming the
/// file) when the file is missing or not a picture.
SpritePtr LoadSpriteFile(const std::string& path, std::string* error = nullptr);

/// The picture `content/ui/pictures/<name>.png`, read once and kept; null when there is none (the
/// first failed look-up logs a warning naming the file).
SpritePtr ContentSprite(std::string_view name);

/// A built-in picture by that name, else a content picture; null when neither exists.
SpritePtr FindSprite(std::string_view name);

/// Writes `rgba` (width x height x 4 bytes, rows from the top down) as a PNG. On failure logs a
/// warning naming the file and returns false.
bool WriteRgbaPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace engine::ui
