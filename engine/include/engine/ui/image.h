#pragma once
// A picture on an element: plain (stretched over the rectangle), sliced (the sprite's borders
// keep their size, the middle stretches) or filled (only a part is drawn, fillAmount of it:
// horizontally, vertically or as a clockwise sweep around the centre, from the chosen origin).

#include <cstdint>

#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace engine::ui {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
/// Horizontal: Left/Right; vertical: Bottom/Top; radial: where the sweep starts.
enum class FillOrigin { Left, Right, Bottom, Top };

class Image : public Graphic {
 public:
  explicit Image(Element& owner);

  const SpritePtr& GetSprite() const { return sprite_; }
  /// Null draws a plain colour.
  void SetSprite(SpritePtr sprite);
  ImageType Type() const { return type_; }
  void SetType(ImageType type);
  FillMethod Method() const { return fillMethod_; }
  void SetFillMethod(FillMethod method);
  FillOrigin Origin() const { return fillOrigin_; }
  void SetFillOrigin(FillOrigin origin);
  float FillAmount() const { return fillAmount_; }
  /// Clamped to [0, 1].
  void SetFillAmount(float amount);
  /// Sets the element's size to the sprite's own size.
  void SetNativeSize();

  void Build(MeshBuilder& mesh, const Rect& rect, float scale, float alpha) const override;

 private:
  void BuildSliced(MeshBuilder& mesh, const Rect& rect, float scale, uint32_t rgba) const;
  void BuildFilled(MeshBuilder& mesh, const Rect& rect, uint32_t rgba) const;

  SpritePtr sprite_;
  ImageType type_ = ImageType::Simple;
  FillMethod fillMethod_ = FillMethod::Horizontal;
  FillOrigin fillOrigin_ = FillOrigin::Left;
  float fillAmount_ = 1.0f;
};

}  // namespace engine::ui
