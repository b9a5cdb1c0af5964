/*
 * Makes the built-in sprites in memory instead of loading them. BuiltInSprite creates each one on
 * its first request, under a lock, and keeps it in a static so that later calls share it; an
 * unknown name gives null.
 */
#include "engine/ui/sprite.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/render/texture.h"

namespace engine::ui {
namespace {

// A rounded rectangle of `size` pixels with corner `radius`, white with an anti-aliased edge.
SpritePtr RoundedSprite(std::string name, int size, float radius) {
  std::vector<uint8_t> px(static_cast<size_t>(size * size * 4), 255);
  const float half = static_cast<float>(size) * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Distance outside the rounded box (negative inside).
      float qx = std::abs(static_cast<float>(x) + 0.5f - half) - (half - radius);
      float qy = std::abs(static_cast<float>(y) + 0.5f - half) - (half - radius);
      // Beside a straight edge only one of qx and qy counts; past both, hypot measures from the
      // centre of the corner's arc. The min term keeps the value negative in the middle of the
      // box.
      float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
      // Turns distance into coverage: a pixel centre exactly on the edge gets 0.5, one half a
      // pixel inside gets 1, and one half a pixel outside gets 0.
      float a = std::clamp(0.5f - outside, 0.0f, 1.0f);
      px[static_cast<size_t>((y * size + x) * 4 + 3)] = static_cast<uint8_t>(a * 255.0f + 0.5f);
    }
  auto sprite = std::make_shared<Sprite>();
  sprite->name = std::move(name);
  sprite->texture = std::make_shared<Texture>(sprite->name, size, size, std::move(px));
  sprite->size = {static_cast<float>(size), static_cast<float>(size)};
  // Radius 40 gives a border of 41, so the whole curve and one pixel more lie within it.
  float b = std::ceil(radius) + 1.0f;
  sprite->border = {b, b, b, b};
  return sprite;
}

}  // namespace

SpritePtr BuiltInSprite(std::string_view name) {
  static std::mutex mutex;
  static SpritePtr white, rounded, circle, pill;
  std::lock_guard lock(mutex);
  if (name == "White") {
    if (!white) {
      auto s = std::make_shared<Sprite>();
      s->name = "White";
      s->texture = Texture::Solid(Color::White(), "White");
      white = s;
    }
    return white;
  }
  if (name == "Rounded") {
    if (!rounded) rounded = RoundedSprite("Rounded", 96, 40.0f);
    return rounded;
  }
  if (name == "Circle") {
    if (!circle) {
      // A radius of half the size makes a full circle. The cast lets the border be cleared while
      // the new sprite is still held only here.
      auto s = std::const_pointer_cast<Sprite>(RoundedSprite("Circle", 128, 64.0f));
      s->border = {};
      circle = s;
    }
    return circle;
  }
  if (name == "Pill") {
    if (!pill) pill = RoundedSprite("Pill", 128, 64.0f);
    return pill;
  }
  return nullptr;
}

}  // namespace engine::ui
