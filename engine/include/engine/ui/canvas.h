#pragma once
// A screen canvas: the root of a tree of elements drawn over the 3D view. It is laid out in
// reference units (1080 x 1920 by default) scaled to the real screen: the scale blends the width
// and height ratios by matchWidthOrHeight (0 = width, 1 = height, logarithmically). Canvases draw
// in order of sortingOrder (higher on top, and hit first); the whole tree is laid out again only
// after something changed or the screen did.

#include <vector>

#include "engine/scene/component.h"
#include "engine/ui/draw_data.h"
#include "engine/ui/element.h"

namespace engine::ui {

class MeshBuilder;

class Canvas : public engine::Component {
 public:
  Canvas();
  ~Canvas() override;

  Element& Root() { return *root_; }
  const Element& Root() const { return *root_; }

  Vec2 ReferenceResolution() const { return reference_; }
  void SetReferenceResolution(Vec2 size);
  void SetMatchWidthOrHeight(float match);
  int SortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order);
  /// Screen pixels per canvas unit.
  float ScaleFactor() const { return scale_; }

  void MarkDirty() { dirty_ = true; }
  /// Only the look changed (a colour, a fill amount): the quads are rebuilt, the layout kept.
  void MarkMeshDirty() { meshDirty_ = true; }
  bool Dirty() const { return dirty_; }
  /// Lays the tree out again when it or the screen changed; returns whether it did.
  bool UpdateLayout();
  /// The quads of the whole tree, rebuilt when something changed.
  const UiDrawData& DrawData();
  /// The topmost element under `screen` that is a raycast target, or null. Elements in branches
  /// that do not block raycasts, inactive ones, and points clipped away are skipped.
  Element* Raycast(Vec2 screen);

  /// Enabled canvases, lowest sortingOrder first (ties in order of enabling).
  static const std::vector<Canvas*>& Sorted();

  void OnEnable() override;
  void OnDisable() override;

  /// Layouts run so far (for tests and benchmarks).
  uint64_t LayoutCount() const { return layouts_; }

 private:
  friend class Element;
  void ComputeScale();
  void Layout(Element& e, const Rect& parentRect, bool placedByParent, float alpha, bool interactable, bool blocks,
              bool clipped, const Rect& clip);
  Element* RaycastIn(Element& e, Vec2 p);
  void BuildMesh(Element& e, MeshBuilder& mesh);

  std::unique_ptr<Element> root_;
  Vec2 reference_{1080, 1920};
  float match_ = 0.5f;
  int sortingOrder_ = 0;
  float scale_ = 1.0f;
  bool dirty_ = true;
  bool meshDirty_ = true;
  bool layingOut_ = false;
  int screenW_ = 0, screenH_ = 0;
  Rect safeArea_;
  UiDrawData draw_;
  uint64_t layouts_ = 0;
  int registryIndex_ = -1;
};

}  // namespace engine::ui
