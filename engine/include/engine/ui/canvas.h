#pragma once
// A screen canvas: the root of a tree of elements drawn over the 3D view. It is laid out in
// reference units (1080 x 1920 by default) scaled to the real screen: the scale blends the width
// and height ratios by matchWidthOrHeight (0 = width, 1 = height, logarithmically). Canvases draw
// in order of sortingOrder (higher on top, and hit first); the tree is laid out again only after
// something changed or the screen did. A change to an element places only its own branch again
// (a slider's fill moving every frame), unless a layout group above it reads its children or the
// structure of the tree changed: then the whole tree is laid out.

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

  /// The whole tree is laid out at the next layout.
  void MarkDirty() { dirty_ = true; }
  /// Only the look changed (a colour, a fill amount): the quads are rebuilt, the layout kept.
  void MarkMeshDirty() { meshDirty_ = true; }
  bool Dirty() const { return dirty_ || !branches_.empty(); }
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

  /// Layouts run so far, whole or of changed branches (for tests and benchmarks).
  uint64_t LayoutCount() const { return layouts_; }
  /// Of those, the layouts of the whole tree.
  uint64_t WholeLayoutCount() const { return wholeLayouts_; }

 private:
  friend class Element;
  /// `e` changed in a way that needs only its own branch placed again.
  void BranchChanged(Element& e);
  /// Places the changed branches; false when the whole tree must be laid out instead.
  bool LayoutBranches();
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
  uint64_t wholeLayouts_ = 0;
  // Elements changed since the last layout, each once (its mark is the current pass; a new pass
  // forgets them all without touching them, so an element removed meanwhile is never read). A
  // change past the room set aside lays out the whole tree rather than allocate.
  static constexpr size_t kMaxBranches = 64;
  std::vector<Element*> branches_;
  uint64_t pass_ = 1;
  int registryIndex_ = -1;
};

}  // namespace engine::ui
