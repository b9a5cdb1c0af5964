/*
 * Sizes and places an element's active children as a row, a column or a grid. ContentSize measures
 * them with padding and spacing, FitOwner writes that measure into the owner's size, and
 * ArrangeChildren uses it again to align the whole block in a given rectangle before handing each
 * child its place. Y grows upward, so columns and grid rows are filled from the top edge down.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>

#include "engine/ui/element.h"

namespace engine::ui {
namespace {

template <typename Fn>
void ForLaidOut(const Element& e, Fn fn) {
  for (size_t i = 0; i < e.ChildCount(); ++i) {
    Element& c = e.Child(i);
    if (c.ActiveSelf() && !c.IgnoredByLayout()) fn(c);
  }
}

}  // namespace

void LayoutGroup::Changed() { Owner().Invalidate(); }

Vec2 LayoutGroup::ContentSize() const {
  Vec2 size{padding.left + padding.right, padding.top + padding.bottom};
  int n = 0;
  float main = 0, cross = 0;
  ForLaidOut(Owner(), [&](Element& c) {
    Vec2 s = c.Transform().sizeDelta;
    main += axis_ == LayoutAxis::Horizontal ? s.x : s.y;
    cross = std::max(cross, axis_ == LayoutAxis::Horizontal ? s.y : s.x);
    ++n;
  });
  if (axis_ == LayoutAxis::Grid) {
    int cols = std::max(1, columns);
    // Rounds up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows, and no children give 0.
    int rows = (n + cols - 1) / cols;
    int usedCols = std::min(n, cols);
    size.x += usedCols * cellSize.x + std::max(0, usedCols - 1) * gridSpacing.x;
    size.y += rows * cellSize.y + std::max(0, rows - 1) * gridSpacing.y;
    return size;
  }
  main += spacing * static_cast<float>(std::max(0, n - 1));
  if (axis_ == LayoutAxis::Horizontal) return {size.x + main, size.y + cross};
  return {size.x + cross, size.y + main};
}

// The owner is sized before it is placed, so its anchors then place the fitted rectangle.
void LayoutGroup::FitOwner() {
  if (!fitContent) return;
  Vec2 content = ContentSize();
  RectTransform r = Owner().Transform();
  // A row fits only its width and a column only its height; a grid fits both.
  if (axis_ != LayoutAxis::Vertical) r.sizeDelta.x = content.x;
  if (axis_ != LayoutAxis::Horizontal) r.sizeDelta.y = content.y;
  Owner().LayoutResize(r.sizeDelta);
}

bool LayoutGroup::ArrangeChildren(const Rect& r) {
  Vec2 content = ContentSize();
  // The alignment is read as row * 3 + column: 5 gives column 2 and row 1, so all the spare width
  // goes to the left and half the spare height above.
  int column = static_cast<int>(childAlignment) % 3, row = static_cast<int>(childAlignment) / 3;
  float inner = r.width - padding.left - padding.right, innerH = r.height - padding.top - padding.bottom;
  float startX = r.x + padding.left + (inner - (content.x - padding.left - padding.right)) * (column * 0.5f);
  float topY = r.YMax() - padding.top - (innerH - (content.y - padding.top - padding.bottom)) * (row * 0.5f);
  int index = 0;
  float x = startX, y = topY;
  ForLaidOut(Owner(), [&](Element& c) {
    Vec2 s = c.Transform().sizeDelta;
    Rect placed;
    if (axis_ == LayoutAxis::Grid) {
      int cols = std::max(1, columns);
      int cx = index % cols, cy = index / cols;
      // A rectangle starts at its bottom edge, hence cy + 1: with cells 50 high and gaps of 10,
      // the second row starts at topY - 110.
      placed = {startX + cx * (cellSize.x + gridSpacing.x), topY - (cy + 1) * cellSize.y - cy * gridSpacing.y,
                cellSize.x, cellSize.y};
    } else if (axis_ == LayoutAxis::Horizontal) {
      float h = forceExpandCross ? innerH : s.y;
      // Measured from the bottom, so the factor is turned round: row 0 gives 1 and puts the child
      // at the top.
      float py = r.y + padding.bottom + (innerH - h) * (1.0f - row * 0.5f);
      placed = {x, py, s.x, h};
      x += s.x + spacing;
    } else {
      float w = forceExpandCross ? inner : s.x;
      float px = r.x + padding.left + (inner - w) * (column * 0.5f);
      placed = {px, y - s.y, w, s.y};
      y -= s.y + spacing;
    }
    c.LayoutPlace(placed);
    ++index;
  });
  return true;
}

}  // namespace engine::ui
