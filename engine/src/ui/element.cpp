/*
 * Keeps the tree of UI elements: each owns its children, at most one graphic and its behaviours,
 * and is placed inside its parent by a RectTransform. Changes are not laid out on the spot but
 * reported to the canvas, as a changed branch, a changed tree or a changed mesh; ScreenRect has
 * the canvas bring the layout up to date before it answers. Visibility, alpha and input permission
 * are worked out on request by walking up the parents. Elements that are hidden or destroyed are
 * also reported to the UiSystem, so that it drops them.
 */
#include "engine/ui/element.h"

#include <algorithm>

#include "engine/ui/behaviour.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

Rect Rect::Intersect(const Rect& o) const {
  float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  float x1 = std::min(XMax(), o.XMax()), y1 = std::min(YMax(), o.YMax());
  // Rectangles that do not meet give zero size, never a negative one: spans 0..10 and 20..30 yield
  // x = 20 and width 0.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect RectTransform::Place(const Rect& parent) const {
  float x0 = parent.x + parent.width * anchorMin.x, x1 = parent.x + parent.width * anchorMax.x;
  float y0 = parent.y + parent.height * anchorMin.y, y1 = parent.y + parent.height * anchorMax.y;
  // sizeDelta is added to the anchor span, so it is the full size when both anchors coincide and a
  // difference when they stretch. In a 400 by 300 parent at 0,0, anchors and pivot at 0.5,
  // position (10, 0) and sizeDelta (100, 40) give x = 210 - 50 = 160 and y = 150 - 20 = 130. The
  // scale is not applied here.
  float w = (x1 - x0) + sizeDelta.x, h = (y1 - y0) + sizeDelta.y;
  // The anchored position places the pivot relative to the pivot's point inside the anchor span.
  float px = x0 + (x1 - x0) * pivot.x + anchoredPosition.x;
  float py = y0 + (y1 - y0) * pivot.y + anchoredPosition.y;
  return {px - w * pivot.x, py - h * pivot.y, w, h};
}

RectTransform RectTransform::Fixed(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot) {
  RectTransform r;
  r.anchorMin = r.anchorMax = anchor;
  r.pivot = pivot;
  r.anchoredPosition = position;
  r.sizeDelta = size;
  return r;
}

RectTransform RectTransform::Stretch(float inset) {
  RectTransform r;
  r.anchorMin = {0, 0};
  r.anchorMax = {1, 1};
  // The inset is taken off both sides, hence twice. With a pivot of 0.5, an inset of 10 in a
  // parent 400 wide gives width 380 starting at 10.
  r.sizeDelta = {-2 * inset, -2 * inset};
  return r;
}

Element::Element(Canvas* canvas, Element* parent, std::string name)
    : canvas_(canvas), parent_(parent), name_(std::move(name)) {}

Element::~Element() {
  // Children first, so that the input router forgets them while their parents still stand, and
  // this element before its behaviours go (a focused field is one of them).
  children_.clear();
  if (UiSystem* ui = UiSystem::Current()) ui->Forget(*this);
  behaviours_.clear();
}

Element& Element::AddChild(std::string name) {
  // Children are held by pointer, so the returned reference survives later additions and
  // reordering, until the child is removed.
  children_.push_back(std::make_unique<Element>(canvas_, this, std::move(name)));
  InvalidateTree();
  return *children_.back();
}

// Walks one path segment per round, matching direct children by name; the first of several equal
// names wins. An empty path returns this element, and a missing segment returns null.
Element* Element::Find(std::string_view path) const {
  const Element* at = this;
  while (!path.empty() && at) {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    const Element* next = nullptr;
    for (const auto& c : at->children_)
      if (c->name_ == head) {
        next = c.get();
        break;
      }
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Element*>(at);
}

void Element::RemoveChild(Element& child) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
  if (it == children_.end()) return;
  // Destroys the child with its whole subtree, so the caller's reference is dead afterwards.
  children_.erase(it);
  InvalidateTree();
}

void Element::SetChildIndex(Element& child, size_t index) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
  if (it == children_.end()) return;
  const size_t from = static_cast<size_t>(it - children_.begin());
  // An index past the end means last place. The rotation moves one child and keeps the others in
  // order: in A B C D, moving A to 2 gives B C A D, and moving D to 1 gives A D B C.
  const size_t to = std::min(index, children_.size() - 1);
  if (from == to) return;
  if (from < to)
    std::rotate(it, it + 1, children_.begin() + static_cast<std::ptrdiff_t>(to) + 1);
  else
    std::rotate(children_.begin() + static_cast<std::ptrdiff_t>(to), it, it + 1);
  InvalidateTree();
}

void Element::RemoveAllChildren() {
  children_.clear();
  InvalidateTree();
}

void Element::SetTransform(const RectTransform& rect) {
  rect_ = rect;
  Invalidate();
}
void Element::SetAnchors(Vec2 min, Vec2 max) {
  // Sliders set their fill's anchors every frame; the same anchors need no new layout.
  if (rect_.anchorMin == min && rect_.anchorMax == max) return;
  rect_.anchorMin = min;
  rect_.anchorMax = max;
  Invalidate();
}
void Element::SetPivot(Vec2 pivot) {
  if (rect_.pivot == pivot) return;
  rect_.pivot = pivot;
  Invalidate();
}
void Element::SetAnchoredPosition(Vec2 position) {
  if (rect_.anchoredPosition == position) return;
  rect_.anchoredPosition = position;
  Invalidate();
}
void Element::SetSizeDelta(Vec2 size) {
  if (rect_.sizeDelta == size) return;
  rect_.sizeDelta = size;
  Invalidate();
}
void Element::SetScale(float scale) {
  if (rect_.scale == scale) return;
  rect_.scale = scale;
  Invalidate();
}
void Element::SetFitsSafeArea(bool fits) {
  fitsSafeArea_ = fits;
  Invalidate();
}
void Element::SetClipsChildren(bool clips) {
  clipsChildren_ = clips;
  Invalidate();
}
void Element::SetIgnoredByLayout(bool ignored) {
  ignoreLayout_ = ignored;
  Invalidate();
}

Rect Element::ScreenRect() const {
  // Hidden panels are placed only once shown: a panel shown this frame is placed on asking.
  if (canvas_) canvas_->UpdateLayout();
  return screenRect_;
}

bool Element::ActiveInHierarchy() const {
  for (const Element* e = this; e; e = e->parent_)
    if (!e->active_) return false;
  return true;
}

void Element::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  // Hiding must also end the router's hold on this element; showing needs no such step.
  if (!active)
    if (UiSystem* ui = UiSystem::Current()) ui->Forget(*this);
  Invalidate();
}

CanvasGroup& Element::Group() {
  if (!group_) group_.emplace();
  // Reported before the caller has written to the returned group, so a caller that keeps the
  // reference and changes it later has to call GroupChanged.
  Invalidate();
  return *group_;
}
void Element::GroupChanged() { Invalidate(); }
void Element::SetGroup(const CanvasGroup& group) {
  group_ = group;
  Invalidate();
}

float Element::EffectiveAlpha() const {
  float a = 1.0f;
  for (const Element* e = this; e; e = e->parent_)
    if (e->group_) a *= e->group_->alpha;
  return a;
}
bool Element::Interactable() const {
  for (const Element* e = this; e; e = e->parent_)
    if (e->group_ && !e->group_->interactable) return false;
  return true;
}
bool Element::BlocksRaycasts() const {
  for (const Element* e = this; e; e = e->parent_)
    if (e->group_ && !e->group_->blocksRaycasts) return false;
  return true;
}

Image& Element::AddImage() {
  auto image = std::make_unique<Image>(*this);
  Image& ref = *image;
  // Replaces and destroys an earlier graphic, image or text, so pointers to it become invalid.
  graphic_ = std::move(image);
  Invalidate();
  return ref;
}
Text& Element::AddText() {
  auto text = std::make_unique<Text>(*this);
  Text& ref = *text;
  graphic_ = std::move(text);
  Invalidate();
  return ref;
}
void Element::SetGraphic(std::unique_ptr<Graphic> graphic) {
  graphic_ = std::move(graphic);
  Invalidate();
}
Image* Element::GetImage() const { return dynamic_cast<Image*>(graphic_.get()); }
Text* Element::GetText() const { return dynamic_cast<Text*>(graphic_.get()); }

void Element::Attach(std::unique_ptr<UiBehaviour> behaviour) {
  UiBehaviour& b = *behaviour;
  // The owner is set and the behaviour stored before OnAttached, so that the callback can already
  // use Owner().
  b.owner_ = this;
  behaviours_.push_back(std::move(behaviour));
  b.OnAttached();
  Invalidate();
}

void Element::Invalidate() {
  // For changes to this element that can move or restyle what lies below it; InvalidateTree is for
  // added, removed or reordered children, and InvalidateMesh for looks that leave placement alone.
  if (canvas_) canvas_->BranchChanged(*this);
}

void Element::InvalidateTree() {
  if (canvas_) canvas_->MarkDirty();
}

void Element::InvalidateMesh() {
  if (canvas_) canvas_->MarkMeshDirty();
}

}  // namespace engine::ui
