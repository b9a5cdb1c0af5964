#pragma once
// One node of a canvas's tree: a rectangle placed in its parent, an active flag, an optional
// canvas group, at most one graphic (image or text) and any number of behaviours (button, slider,
// layout group, ...). Children draw over their parent, later siblings over earlier ones; presses
// go to the topmost element under the finger.
//
// Elements belong to their parent (the root to its Canvas). Changing a rectangle, a flag, a group
// or a graphic marks the canvas for a new layout and mesh before it is next drawn or hit.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

class Canvas;
class Graphic;
class Image;
class Text;
class UiBehaviour;

class Element {
 public:
  Element(Canvas* canvas, Element* parent, std::string name);
  ~Element();
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  const std::string& Name() const { return name_; }
  Canvas* GetCanvas() const { return canvas_; }
  Element* Parent() const { return parent_; }

  // --- tree
  Element& AddChild(std::string name);
  size_t ChildCount() const { return children_.size(); }
  Element& Child(size_t index) const { return *children_[index]; }
  /// A descendant by a path of names ("menu/gold/text"), or null.
  Element* Find(std::string_view path) const;
  /// Removes and destroys `child` (nothing when it is not a child of this one).
  void RemoveChild(Element& child);
  void RemoveAllChildren();
  /// Moves `child` to position `index` among the children (the last place when beyond); the
  /// order is the drawing and layout order. Nothing when it is not a child of this one.
  void SetChildIndex(Element& child, size_t index);

  // --- placement
  const RectTransform& Transform() const { return rect_; }
  void SetTransform(const RectTransform& rect);
  void SetAnchors(Vec2 min, Vec2 max);
  void SetPivot(Vec2 pivot);
  void SetAnchoredPosition(Vec2 position);
  void SetSizeDelta(Vec2 size);
  void SetScale(float scale);
  /// The element takes the screen's safe area (in its parent's space) instead of its anchors.
  void SetFitsSafeArea(bool fits);
  bool FitsSafeArea() const { return fitsSafeArea_; }
  /// The rectangle of the last layout, in canvas units; WorldRect() in screen pixels (scaled).
  const Rect& LocalRect() const { return layoutRect_; }
  /// Lays the canvas out first if anything changed. Inside a hidden panel: where it was last shown.
  Rect ScreenRect() const;
  /// Children outside this element's rectangle are cut off and cannot be hit (scroll views).
  void SetClipsChildren(bool clips);
  bool ClipsChildren() const { return clipsChildren_; }
  /// Set by layout groups: the group places this child instead of its anchors.
  void SetIgnoredByLayout(bool ignored);
  bool IgnoredByLayout() const { return ignoreLayout_; }
  /// For layout rules, during the layout pass only: the rectangle this child gets (canvas units),
  /// and a size change that follows the content without asking for another layout.
  void LayoutPlace(const Rect& rect) { layoutRect_ = rect; }
  void LayoutResize(Vec2 sizeDelta) { rect_.sizeDelta = sizeDelta; }

  // --- activity and groups
  bool ActiveSelf() const { return active_; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);
  /// The element's own group, added on first use.
  CanvasGroup& Group();
  const CanvasGroup* GroupIfAny() const { return group_ ? &*group_ : nullptr; }
  /// Changes made through Group() show after this call (or any other change of the canvas).
  void GroupChanged();
  void SetGroup(const CanvasGroup& group);
  /// From the groups of this element and its ancestors.
  float EffectiveAlpha() const;
  bool Interactable() const;
  bool BlocksRaycasts() const;

  // --- graphic
  Image& AddImage();
  Text& AddText();
  /// A graphic of the caller's own type (derived from Graphic, built from the element).
  template <typename T>
  T& AddGraphic() {
    auto g = std::make_unique<T>(*this);
    T& ref = *g;
    SetGraphic(std::move(g));
    return ref;
  }
  Graphic* GetGraphic() const { return graphic_.get(); }
  Image* GetImage() const;
  Text* GetText() const;

  // --- behaviours
  template <typename T, typename... Args>
  T& Add(Args&&... args) {
    static_assert(std::is_base_of_v<UiBehaviour, T>);
    auto b = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *b;
    Attach(std::move(b));
    return ref;
  }
  template <typename T>
  T* Get() const {
    for (const auto& b : behaviours_)
      if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
  }
  /// This element or its nearest ancestor with a behaviour of type T.
  template <typename T>
  T* GetInParent() const {
    for (const Element* e = this; e; e = e->parent_)
      if (T* t = e->Get<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<UiBehaviour>>& Behaviours() const { return behaviours_; }

  /// Marks the canvas for a new layout and mesh.
  void Invalidate();
  /// Marks the canvas for a new mesh only (what is drawn changed, not where).
  void InvalidateMesh();

 private:
  friend class Canvas;
  friend class CanvasLayout;
  void Attach(std::unique_ptr<UiBehaviour> behaviour);
  /// The tree's structure changed (children added, removed or reordered): the whole canvas is
  /// laid out again, and no changed element is remembered past its removal.
  void InvalidateTree();
  void SetGraphic(std::unique_ptr<Graphic> graphic);

  Canvas* canvas_;
  Element* parent_;
  std::string name_;
  std::vector<std::unique_ptr<Element>> children_;
  RectTransform rect_;
  std::optional<CanvasGroup> group_;
  std::unique_ptr<Graphic> graphic_;
  std::vector<std::unique_ptr<UiBehaviour>> behaviours_;
  bool active_ = true;
  bool fitsSafeArea_ = false;
  bool clipsChildren_ = false;
  bool ignoreLayout_ = false;

  // Written by the layout pass.
  Rect layoutRect_;
  Rect screenRect_;   // scaled about the pivot, screen pixels
  Rect clip_;         // screen pixels; valid when clipped_
  bool clipped_ = false;
  float alpha_ = 1.0f;
  bool interactable_ = true;
  bool blocks_ = true;
  bool visible_ = true;  // active in hierarchy
  uint64_t branchMark_ = 0;  // equal to the canvas' pass: in its list of changed branches
};

}  // namespace engine::ui
