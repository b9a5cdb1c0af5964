/*
 * Scrolls a content element inside a viewport that clips its children. The scroll position is not
 * stored separately: it is the content's anchored position, which dragging and
 * SetNormalizedPosition write and NormalizedPosition reads back as a fraction of the movable
 * range.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>

#include "engine/ui/element.h"

namespace engine::ui {

void ScrollView::OnAttached() { Owner().SetClipsChildren(true); }

// The content hangs from the viewport's top-left corner; scrolling moves its anchored position.
void ScrollView::SetContent(Element* content) {
  content_ = content;
  if (!content_) return;
  RectTransform r = content_->Transform();
  r.anchorMin = r.anchorMax = {0, 1};
  r.pivot = {0, 1};
  content_->SetTransform(r);
}

namespace {
// How far the content can move on each axis (never negative).
Vec2 Range(const Element& viewport, const Element& content) {
  Vec2 v = viewport.LocalRect().Size(), c = content.Transform().sizeDelta;
  return {std::max(0.0f, c.x - v.x), std::max(0.0f, c.y - v.y)};
}
}  // namespace

void ScrollView::SetNormalizedPosition(float position) {
  if (!content_) return;
  position = std::clamp(position, 0.0f, 1.0f);
  Vec2 range = Range(Owner(), *content_);
  Vec2 p = content_->Transform().anchoredPosition;
  // Moving the content up reveals its lower part, so 0 shows the top and 1 the bottom. Content 500
  // high in a viewport of 300 has a range of 200, and position 0.5 puts y at 100. Sideways the
  // content moves left, hence the minus below.
  if (vertical) p.y = range.y * position;
  if (horizontal) p.x = -range.x * position;
  content_->SetAnchoredPosition(p);
}

float ScrollView::NormalizedPosition() const {
  if (!content_) return 0;
  Vec2 range = Range(Owner(), *content_);
  Vec2 p = content_->Transform().anchoredPosition;
  // Vertical wins when both axes scroll. Content that fits has no range and reports 0, which also
  // avoids dividing by zero.
  if (vertical) return range.y > 0 ? p.y / range.y : 0;
  return range.x > 0 ? -p.x / range.x : 0;
}

void ScrollView::OnDrag(const PointerData& e) {
  if (!content_) return;
  Element* canvasRoot = &Owner();
  while (canvasRoot->Parent()) canvasRoot = canvasRoot->Parent();
  // Screen pixels to canvas units.
  Rect screen = canvasRoot->ScreenRect(), local = canvasRoot->LocalRect();
  float k = local.width > 0 ? screen.width / local.width : 1.0f;
  Vec2 range = Range(Owner(), *content_);
  Vec2 p = content_->Transform().anchoredPosition;
  if (vertical) p.y = std::clamp(p.y + e.delta.y / k, 0.0f, range.y);
  if (horizontal) p.x = std::clamp(p.x + e.delta.x / k, -range.x, 0.0f);
  content_->SetAnchoredPosition(p);
}

}  // namespace engine::ui
