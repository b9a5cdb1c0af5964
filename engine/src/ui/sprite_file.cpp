/*
 * Loads sprites from PNG files and writes RGBA pixels back out as PNG. FindSprite asks for a
 * built-in sprite first and then goes to ContentSprite, which loads a picture through
 * LoadSpriteFile once and answers later requests from its cache.
 */
#include "engine/ui/sprite_file.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wconversion"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <cstring>
#include <map>
#include <mutex>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/render/texture.h"

namespace engine::ui {

SpritePtr LoadSpriteFile(const std::string& path, std::string* error) {
  int w = 0, h = 0, channels = 0;
  // The last argument makes stb_image convert to four channels whatever the file holds, so a row
  // is w * 4 bytes.
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) {
    if (error) *error = path + ": not a readable PNG (" + stbi_failure_reason() + ")";
    return nullptr;
  }
  // Textures keep their rows from the bottom up; PNG rows run from the top down.
  const size_t row = static_cast<size_t>(w) * 4;
  std::vector<uint8_t> px(row * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    std::memcpy(px.data() + static_cast<size_t>(h - 1 - y) * row, data + static_cast<size_t>(y) * row, row);
  stbi_image_free(data);

  auto sprite = std::make_shared<Sprite>();
  std::string_view file(path);
  size_t slash = file.find_last_of('/');
  // The name keeps the extension: "a/b/ok.png" becomes "ok.png", and a path without a slash is
  // used whole.
  sprite->name = std::string(file.substr(slash == std::string_view::npos ? 0 : slash + 1));
  sprite->texture = std::make_shared<Texture>(sprite->name, w, h, std::move(px));
  sprite->size = {static_cast<float>(w), static_cast<float>(h)};
  return sprite;
}

SpritePtr ContentSprite(std::string_view name) {
  static std::mutex mutex;
  static std::map<std::string, SpritePtr, std::less<>> cache;
  // Held during the load as well, so two threads asking for the same picture cannot both read it.
  std::lock_guard lock(mutex);
  // A hit may be null after a failed load; the file is not tried again.
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  std::string error;
  SpritePtr sprite = LoadSpriteFile(Assets::Path("ui/pictures/" + std::string(name) + ".png"), &error);
  if (!sprite) Log::Warning("{}", error);
  cache.emplace(std::string(name), sprite);  // a missing picture is warned about once
  return sprite;
}

SpritePtr FindSprite(std::string_view name) {
  // A built-in name hides a picture file of the same name.
  if (SpritePtr s = BuiltInSprite(name)) return s;
  return ContentSprite(name);
}

bool WriteRgbaPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
  // The size is checked first because the writer reads height rows of width * 4 bytes through a
  // bare pointer. Rows go out in the order given, without the flip done when loading.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4 ||
      !stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    Log::Warning("{}: could not write the picture", path);
    return false;
  }
  return true;
}

}  // namespace engine::ui
