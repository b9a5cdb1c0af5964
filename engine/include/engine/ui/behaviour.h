#pragma once
// A control or layout rule attached to an element. The input router sends a press to the nearest
// element (the one under the finger or an ancestor) whose behaviour handles presses, and a drag to
// the nearest that handles drags (a scroll view above its buttons). Layout rules arrange children.

#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

class Element;

struct PointerData {
  int fingerId = 0;
  Vec2 position;       // screen pixels
  Vec2 pressPosition;  // where the press began
  Vec2 delta;          // since the last event of this finger
};

class UiBehaviour {
 public:
  virtual ~UiBehaviour() = default;
  Element& Owner() const { return *owner_; }

  virtual bool HandlesPress() const { return false; }
  virtual bool HandlesDrag() const { return false; }
  virtual void OnPointerDown(const PointerData&) {}
  virtual void OnPointerUp(const PointerData&) {}
  /// Released over the element it was pressed on, without a drag taking over.
  virtual void OnPointerClick(const PointerData&) {}
  virtual void OnBeginDrag(const PointerData&) {}
  virtual void OnDrag(const PointerData&) {}
  virtual void OnEndDrag(const PointerData&) {}
  /// The press went to another element: a focused field ends its editing.
  virtual void OnDeselect() {}

  /// Layout rules: place the active children (not ignored by layout) inside `rect` (canvas
  /// units) by setting their rectangles; true when this behaviour did.
  virtual bool ArrangeChildren(const Rect& /*rect*/) { return false; }
  /// Layout rules that size their own element to the children (before it is placed).
  virtual void FitOwner() {}
  /// Whether the rules above read the children: a change anywhere below such an element lays
  /// the whole canvas out again, where other changes lay out only the changed element's branch.
  virtual bool ReadsChildren() const { return false; }

 protected:
  /// Called once the behaviour knows its element.
  virtual void OnAttached() {}

 private:
  friend class Element;
  Element* owner_ = nullptr;
};

}  // namespace engine::ui
