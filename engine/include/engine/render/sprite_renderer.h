#pragma once
// A flat picture in the world: a quad in its object's xy plane (seen from -z), tinted by a colour
// whose alpha fades it. Sprites are blended and drawn back to front with the transparent objects;
// a higher sortingOrder draws later (on top) whatever the distance.

#include <memory>

#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"

namespace engine {

class SpriteRenderer : public Component {
 public:
  SpriteRenderer() = default;
  explicit SpriteRenderer(std::shared_ptr<Texture> sprite, Vec2 size = {1, 1});
  SpriteRenderer(const SpriteRenderer& other);
  ~SpriteRenderer() override;

  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  const std::shared_ptr<Texture>& Sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Texture> s) { sprite_ = std::move(s); }
  /// Size in metres before the object's scale.
  Vec2 Size() const { return size_; }
  void SetSize(Vec2 s) { size_ = s; }
  int sortingOrder = 0;

  /// The shared sprite material (Sprite shader); its "_Color" multiplies every sprite.
  static const std::shared_ptr<Material>& DefaultMaterial();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderWorld;
  std::shared_ptr<Texture> sprite_;
  Color color_ = Color::White();
  Vec2 size_{1, 1};
  int worldIndex_ = -1;
};

}  // namespace engine
