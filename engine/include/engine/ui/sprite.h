#pragma once
// A picture for images: a texture, the part of it in use (texture coordinates) and its borders for
// sliced drawing, in pixels of the picture. The built-in pictures are generated, so panels need no
// image files: "White" (a plain square), "Rounded" (a rounded rectangle, sliced), "Circle" and
// "Pill" (a capsule whose ends stay round when sliced).

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine {
class Texture;
}

namespace engine::ui {

struct SpriteBorder {
  float left = 0, bottom = 0, right = 0, top = 0;
};

struct Sprite {
  std::string name;
  std::shared_ptr<Texture> texture;
  Vec2 uvMin{0, 0}, uvMax{1, 1};
  SpriteBorder border;
  /// The picture's own size in pixels (images "at native size" take it).
  Vec2 size{1, 1};
  /// Border pixels are drawn this many canvas units wide (sliced images).
  float pixelsPerUnit = 1.0f;
};

using SpritePtr = std::shared_ptr<const Sprite>;

/// The built-in picture called `name`, or null when there is none.
SpritePtr BuiltInSprite(std::string_view name);

}  // namespace engine::ui
