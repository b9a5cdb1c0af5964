#pragma once
// What an element draws. A graphic has a colour and says whether presses stop at it (raycast
// target); Build appends its quads for the element's rectangle.

#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

class Element;
class MeshBuilder;

class Graphic {
 public:
  explicit Graphic(Element& owner) : owner_(owner) {}
  virtual ~Graphic() = default;
  Graphic(const Graphic&) = delete;
  Graphic& operator=(const Graphic&) = delete;

  Element& Owner() const { return owner_; }
  Color GetColor() const { return color_; }
  void SetColor(Color color);
  bool RaycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool target) { raycastTarget_ = target; }

  /// Appends the quads for `rect` (screen pixels) with every colour's alpha times `alpha`.
  virtual void Build(MeshBuilder& mesh, const Rect& rect, float scale, float alpha) const = 0;

 protected:
  void Changed() const;
  /// A change of the quads alone (colour, fill): a progress bar filling every frame does not lay
  /// the whole canvas out again.
  void LookChanged() const;
  Color color_ = Color::White();
  bool raycastTarget_ = true;

 private:
  Element& owner_;
};

}  // namespace engine::ui
