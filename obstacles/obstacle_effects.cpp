/*
 * Builds the visuals that the obstacle behaviours share. Two 64 by 64 textures are drawn pixel by
 * pixel on first request and kept in function statics, so later callers get the same texture.
 * AddDeckSprite puts a given texture on a flat sprite that starts with alpha 0, and
 * AddExplosionPrefab makes a switched-off box as the burst template.
 */
#include "obstacles/obstacle_effects.h"

#include <cmath>
#include <vector>

#include "engine/render/texture.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"

namespace ObstacleEffects {

namespace {
constexpr int kTextureSize = 64;

// The sprites need their alpha: an engine::Image holds colour only, so they are drawn straight
// into a texture (clear to start with).
std::shared_ptr<engine::Texture> ClearTexture(const char* name) {
  // Four bytes per pixel, all zero: 64 * 64 * 4 = 16384 bytes.
  return std::make_shared<engine::Texture>(name, kTextureSize, kTextureSize,
                                           std::vector<uint8_t>(static_cast<size_t>(kTextureSize * kTextureSize * 4), 0));
}

// A soft white ring: the shock wave seen from above.
std::shared_ptr<engine::Texture> DrawRing() {
  std::shared_ptr<engine::Texture> image = ClearTexture("HammerWave");
  float c = (kTextureSize - 1) * 0.5f;
  for (int y = 0; y < kTextureSize; ++y)
    for (int x = 0; x < kTextureSize; ++x) {
      // c is 31.5, midway between pixels 31 and 32, so the ring is centred. In the corners r
      // reaches about 1.41, where the alpha below is 0.
      float r = std::hypot(x - c, y - c) / c;  // 0 centre, 1 edge
      // Alpha peaks at r = 0.8 and falls to 0 at 0.65 and 0.95; at r = 0.725 it is 0.5.
      float a = std::max(0.0f, 1.0f - std::abs(r - 0.8f) / 0.15f);
      image->SetPixel(x, y, {1, 1, 1, a});
    }
  return image;
}

// Dark jagged lines from the centre: a crack in the deck.
std::shared_ptr<engine::Texture> DrawCrack() {
  std::shared_ptr<engine::Texture> image = ClearTexture("DeckCrack");
  float c = (kTextureSize - 1) * 0.5f;
  constexpr int kRays = 7;
  for (int ray = 0; ray < kRays; ++ray) {
    // The ray % 3 term spaces the rays unevenly: rays 0 to 3 start at about 0, 67, 134 and 154
    // degrees.
    float angle = 6.2831853f * (static_cast<float>(ray) + 0.3f * static_cast<float>(ray % 3)) / kRays;
    float x = c, y = c;
    for (int step = 0; step < 30; ++step) {
      // Depends only on ray and step, so the crack has the same shape in every run.
      float wobble = 0.6f * std::sin(static_cast<float>(step * (ray + 2)));
      x += std::cos(angle + wobble);
      y += std::sin(angle + wobble);
      int ix = static_cast<int>(x), iy = static_cast<int>(y);
      // Stopping one pixel short of the border keeps ix + 1 inside the texture for the thicker
      // stroke of the first 12 steps.
      if (ix < 1 || iy < 1 || ix >= kTextureSize - 1 || iy >= kTextureSize - 1) break;
      float a = 1.0f - static_cast<float>(step) / 30.0f;
      engine::Color dark{0.12f, 0.1f, 0.08f, a};
      image->SetPixel(ix, iy, dark);
      if (step < 12) image->SetPixel(ix + 1, iy, dark);
    }
  }
  return image;
}
}  // namespace

std::shared_ptr<engine::Texture> WaveTexture() {
  static std::shared_ptr<engine::Texture> texture = DrawRing();
  return texture;
}

std::shared_ptr<engine::Texture> CrackTexture() {
  static std::shared_ptr<engine::Texture> texture = DrawCrack();
  return texture;
}

engine::SpriteRenderer& AddDeckSprite(engine::GameObject& parent, const char* name, engine::Vec3 localPosition,
                                      std::shared_ptr<engine::Texture> texture, float size) {
  engine::GameObject& o = parent.GetScene().CreateObject(name, &parent.GetTransform());
  o.GetTransform().SetLocalPosition(localPosition);
  o.GetTransform().SetLocalEulerAngles({90, 0, 0});  // facing up from the deck
  auto& sprite = o.AddComponent<engine::SpriteRenderer>(std::move(texture), engine::Vec2{size, size});
  sprite.SetColor({1, 1, 1, 0});
  return sprite;
}

engine::GameObject& AddExplosionPrefab(engine::GameObject& parent) {
  engine::GameObject& prefab = parent.GetScene().CreateObject("Explosion Particle", &parent.GetTransform());
  auto material = engine::Material::Create(engine::ShaderKind::Unlit, engine::Color::White(), "explosion");
  material->SetTransparent(true);
  prefab.AddComponent<engine::MeshRenderer>(engine::Primitives::Box(), material);
  prefab.SetActive(false);
  return prefab;
}

}  // namespace ObstacleEffects
