#include "engine/ui/canvas.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/ui/behaviour.h"
#include "engine/ui/graphic.h"
#include "engine/ui/mesh_builder.h"
#include "engine/window/screen.h"

namespace engine::ui {
namespace {

std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> list;
  return list;
}

}  // namespace

Canvas::Canvas() : root_(std::make_unique<Element>(this, nullptr, "Canvas")) {
  root_->rect_ = RectTransform::Stretch();
  draw_.vertices.reserve(1024);
  draw_.batches.reserve(64);
  branches_.reserve(kMaxBranches);
}

Canvas::~Canvas() {
  OnDisable();
  root_.reset();
}

void Canvas::SetReferenceResolution(Vec2 size) {
  reference_ = {std::max(1.0f, size.x), std::max(1.0f, size.y)};
  dirty_ = true;
}
void Canvas::SetMatchWidthOrHeight(float match) {
  match_ = std::clamp(match, 0.0f, 1.0f);
  dirty_ = true;
}

void Canvas::SetSortingOrder(int order) {
  sortingOrder_ = order;
  if (registryIndex_ >= 0) {
    OnDisable();
    OnEnable();
  }
}

// Registration keeps the list sorted, so the renderer and the router never sort per frame.
void Canvas::OnEnable() {
  if (registryIndex_ >= 0) return;
  auto& list = Registry();
  auto at = std::upper_bound(list.begin(), list.end(), this,
                             [](const Canvas* a, const Canvas* b) { return a->sortingOrder_ < b->sortingOrder_; });
  list.insert(at, this);
  for (size_t i = 0; i < list.size(); ++i) list[i]->registryIndex_ = static_cast<int>(i);
  dirty_ = true;
}

void Canvas::OnDisable() {
  if (registryIndex_ < 0) return;
  auto& list = Registry();
  list.erase(list.begin() + registryIndex_);
  for (size_t i = 0; i < list.size(); ++i) list[i]->registryIndex_ = static_cast<int>(i);
  registryIndex_ = -1;
}

const std::vector<Canvas*>& Canvas::Sorted() { return Registry(); }

void Canvas::ComputeScale() {
  float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
  float logW = std::log2(w / reference_.x), logH = std::log2(h / reference_.y);
  scale_ = std::exp2(logW + (logH - logW) * match_);
}

void Canvas::BranchChanged(Element& e) {
  if (dirty_ || e.branchMark_ == pass_) return;
  if (!e.parent_ || branches_.size() >= kMaxBranches) {
    dirty_ = true;
    return;
  }
  e.branchMark_ = pass_;
  branches_.push_back(&e);
}

bool Canvas::LayoutBranches() {
  // Each changed element is placed again from what the last layout left on its parent, which is
  // what a whole layout would hand it: nothing else reads the element's place, unless a layout
  // group above it does. One walk up from each element answers both that and whether a whole
  // layout would reach the element at all: it would not past an inactive element, a hidden panel
  // or a changed ancestor, whose branch holds this one. Placing one branch changes nothing above
  // another (it writes its own subtree only, and an element inside it has it as a changed
  // ancestor), so every answer can be had before the first branch is placed.
  std::array<bool, kMaxBranches> reached;
  for (size_t i = 0; i < branches_.size(); ++i) {
    const Element* e = branches_[i];
    bool r = e->active_;
    for (const Element* a = e->parent_; a; a = a->parent_) {
      if (a->branchMark_ == pass_) {  // an ancestor's branch is placed anyway
        r = false;
        break;
      }
      for (const auto& b : a->behaviours_)
        if (b->ReadsChildren()) return false;
      r = r && a->active_ && !(a->alpha_ <= 0.0f && !a->interactable_ && !a->blocks_);
    }
    reached[i] = r;
  }
  for (size_t i = 0, n = branches_.size(); i < n; ++i) {
    if (!reached[i]) continue;
    Element* e = branches_[i];
    const Element& p = *e->parent_;
    Rect clip = p.clip_;
    bool clipped = p.clipped_;
    if (p.clipsChildren_) {
      clip = p.clipped_ ? p.clip_.Intersect(p.screenRect_) : p.screenRect_;
      clipped = true;
    }
    Layout(*e, p.layoutRect_, false, p.alpha_, p.interactable_, p.blocks_, clipped, clip);
  }
  return true;
}

bool Canvas::UpdateLayout() {
  const ScreenInfo& screen = Screen::Info();
  Rect safe{screen.safeArea.x, screen.safeArea.y, screen.safeArea.width, screen.safeArea.height};
  if (layingOut_) return false;  // an element asked for its rectangle while the tree is placed
  const bool sameScreen = screen.width == screenW_ && screen.height == screenH_ && safe == safeArea_;
  if (!dirty_ && sameScreen && branches_.empty()) return false;
  if (!dirty_ && sameScreen) {
    layingOut_ = true;
    bool placed = LayoutBranches();
    layingOut_ = false;
    if (placed) {
      branches_.clear();
      ++pass_;
      meshDirty_ = true;
      ++layouts_;
      return true;
    }
  }
  branches_.clear();
  ++pass_;
  screenW_ = screen.width;
  screenH_ = screen.height;
  safeArea_ = safe;
  ComputeScale();
  Rect full{0, 0, static_cast<float>(screen.width) / scale_, static_cast<float>(screen.height) / scale_};
  layingOut_ = true;
  Layout(*root_, full, false, 1.0f, true, true, false, {});
  layingOut_ = false;
  dirty_ = false;
  meshDirty_ = true;
  ++layouts_;
  ++wholeLayouts_;
  return true;
}

void Canvas::Layout(Element& e, const Rect& parentRect, bool placedByParent, float alpha, bool interactable,
                    bool blocks, bool clipped, const Rect& clip) {
  for (auto& b : e.behaviours_) b->FitOwner();
  if (e.fitsSafeArea_) {
    e.layoutRect_ = {safeArea_.x / scale_, safeArea_.y / scale_, safeArea_.width / scale_, safeArea_.height / scale_};
  } else if (!placedByParent) {
    e.layoutRect_ = e.rect_.Place(parentRect);
  }
  // The drawn rectangle is scaled about the pivot; children are laid out in the unscaled one.
  const Rect& r = e.layoutRect_;
  float s = e.rect_.scale;
  Vec2 pivot{r.x + r.width * e.rect_.pivot.x, r.y + r.height * e.rect_.pivot.y};
  Rect scaled{pivot.x - (pivot.x - r.x) * s, pivot.y - (pivot.y - r.y) * s, r.width * s, r.height * s};
  e.screenRect_ = {scaled.x * scale_, scaled.y * scale_, scaled.width * scale_, scaled.height * scale_};
  if (e.group_) {
    alpha *= e.group_->alpha;
    interactable = interactable && e.group_->interactable;
    blocks = blocks && e.group_->blocksRaycasts;
  }
  e.alpha_ = alpha;
  e.interactable_ = interactable;
  e.blocks_ = blocks;
  e.clipped_ = clipped;
  e.clip_ = clip;
  // A hidden panel (the screens share one canvas) keeps its last placement until it is shown,
  // which lays the canvas out anew: nothing inside it is drawn (alpha 0) or hit (no raycasts
  // below an element that blocks none), so nothing inside needs placing meanwhile.
  if (alpha <= 0.0f && !interactable && !blocks) return;
  Rect childClip = clip;
  bool childClipped = clipped;
  if (e.clipsChildren_) {
    childClip = clipped ? clip.Intersect(e.screenRect_) : e.screenRect_;
    childClipped = true;
  }
  bool arranged = false;
  for (auto& b : e.behaviours_) arranged = b->ArrangeChildren(r) || arranged;
  for (auto& c : e.children_) {
    if (!c->active_) continue;
    Layout(*c, r, arranged && !c->ignoreLayout_, alpha, interactable, blocks, childClipped, childClip);
  }
}

Element* Canvas::Raycast(Vec2 screen) {
  UpdateLayout();
  return RaycastIn(*root_, screen);
}

// Children lie over their parent and later siblings over earlier ones: search in reverse order.
Element* Canvas::RaycastIn(Element& e, Vec2 p) {
  if (!e.active_ || !e.blocks_) return nullptr;
  if (e.clipped_ && !e.clip_.Contains(p)) return nullptr;
  for (size_t i = e.children_.size(); i-- > 0;)
    if (Element* hit = RaycastIn(*e.children_[i], p)) return hit;
  if (e.graphic_ && e.graphic_->RaycastTarget() && e.screenRect_.Contains(p)) return &e;
  return nullptr;
}

const UiDrawData& Canvas::DrawData() {
  UpdateLayout();
  if (meshDirty_) {
    draw_.Clear();
    MeshBuilder mesh(draw_);
    BuildMesh(*root_, mesh);
    meshDirty_ = false;
  }
  return draw_;
}

void Canvas::BuildMesh(Element& e, MeshBuilder& mesh) {
  if (!e.active_ || e.alpha_ <= 0.0f) return;  // children are no more opaque than their parent
  if (e.graphic_) {
    mesh.SetClip(e.clipped_, e.clip_);
    e.graphic_->Build(mesh, e.screenRect_, scale_ * e.rect_.scale, e.alpha_);
  }
  for (auto& c : e.children_) BuildMesh(*c, mesh);
}

}  // namespace engine::ui
