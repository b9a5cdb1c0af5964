#pragma once
// What the race asks of the store until the store exists: the player wears the default items.
// The default shirt is its own texture, so no AI shirt list ever holds it.

#include <memory>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace store_defaults {

/// The shirt the player wears.
inline std::shared_ptr<engine::Texture> ShirtInUse() {
  static const std::shared_ptr<engine::Texture> shirt = engine::Texture::Solid(engine::Color::White(), "DefaultShirt");
  return shirt;
}
/// The character the player uses.
inline int CharacterInUse() { return 0; }
/// The finish dance the player uses.
inline int AnimationInUse() { return 0; }

}  // namespace store_defaults
