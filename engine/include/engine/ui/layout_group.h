#pragma once
// Places the active children of an element in a row, a column or a grid, ignoring their anchors.
// Children keep their own sizes (sizeDelta) unless the group forces them to fill the cross axis.
// With fitContent the element's size along the main axis (both axes for a grid) becomes the size
// of what it holds, which scroll views use for their content.

#include "engine/ui/behaviour.h"
#include "engine/ui/text_layout.h"

namespace engine::ui {

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

enum class LayoutAxis { Horizontal, Vertical, Grid };

class LayoutGroup : public UiBehaviour {
 public:
  explicit LayoutGroup(LayoutAxis axis = LayoutAxis::Vertical) : axis_(axis) {}

  LayoutAxis Axis() const { return axis_; }
  Padding padding;
  float spacing = 0;
  /// Grid: the gap between columns (x) and rows (y); cell size and column count.
  Vec2 gridSpacing{0, 0};
  Vec2 cellSize{100, 100};
  int columns = 1;
  /// Where the block of children sits when it is smaller than the element.
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  /// Children stretch over the cross axis (inside the padding).
  bool forceExpandCross = false;
  bool fitContent = false;

  /// Call after changing the fields above.
  void Changed();
  /// The space the children take along each axis, padding included.
  Vec2 ContentSize() const;

  bool ArrangeChildren(const Rect& rect) override;
  void FitOwner() override;
  bool ReadsChildren() const override { return true; }

 private:
  LayoutAxis axis_;
};

}  // namespace engine::ui
