// Rectangles, canvas scaling with the safe area, groups, layout groups, and laying out only the
// branches that changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "ui_fixture.h"

using engine::Vec2;
using engine::ui::Rect;
using engine::ui::RectTransform;

TEST(RectTransformTest, PlacesByAnchorsPivotAndSizeDelta) {
  const Rect parent{0, 0, 1000, 2000};
  struct Case {
    const char* what;
    RectTransform rect;
    Rect expected;
  } cases[] = {
      {"centred fixed size", RectTransform::Fixed({0.5f, 0.5f}, {0, 0}, {200, 100}), {400, 950, 200, 100}},
      {"top-left corner, pivot top-left", RectTransform::Fixed({0, 1}, {10, -20}, {100, 50}, {0, 1}), {10, 1930, 100, 50}},
      {"pivot right edge at an offset", RectTransform::Fixed({1, 0}, {-5, 0}, {100, 50}, {1, 0}), {895, 0, 100, 50}},
      {"stretched with an inset", RectTransform::Stretch(30), {30, 30, 940, 1940}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.rect.Place(parent), c.expected) << c.what;
  RectTransform band;  // stretched across, fixed height at the bottom
  band.anchorMin = {0, 0};
  band.anchorMax = {1, 0};
  band.pivot = {0.5f, 0};
  band.sizeDelta = {-100, 300};
  EXPECT_EQ(band.Place(parent), (Rect{50, 0, 900, 300}));
}

class CanvasLayoutTest : public uitest::UiTest {};

TEST_F(CanvasLayoutTest, ScalesFromTheReferenceResolutionAndFitsTheSafeArea) {
  engine::ScreenInfo small;
  small.width = 540;
  small.height = 960;
  small.safeArea = {0, 40, 540, 880};  // a notch at the top, a bar at the bottom
  engine::Screen::SetInfo(small);
  engine::ui::Element& safe = Root().AddChild("safe");
  safe.SetFitsSafeArea(true);
  engine::ui::Element& corner = safe.AddChild("corner");
  corner.SetTransform(RectTransform::Fixed({1, 1}, {0, 0}, {100, 100}, {1, 1}));
  canvas_->UpdateLayout();
  EXPECT_FLOAT_EQ(canvas_->ScaleFactor(), 0.5f);
  // Canvas units stay those of the 1080 x 1920 reference; screen pixels are half of them.
  EXPECT_EQ(safe.LocalRect(), (Rect{0, 80, 1080, 1760}));
  EXPECT_EQ(corner.ScreenRect(), (Rect{490, 870, 50, 50}));
}

TEST_F(CanvasLayoutTest, LaysOutAgainOnlyAfterAChange) {
  engine::ui::Element& e = Root().AddChild("e");
  canvas_->UpdateLayout();
  uint64_t count = canvas_->LayoutCount();
  EXPECT_FALSE(canvas_->UpdateLayout());
  e.SetAnchoredPosition({0, 0});  // the same values: no change
  e.SetAnchors(e.Transform().anchorMin, e.Transform().anchorMax);
  e.SetPivot(e.Transform().pivot);
  EXPECT_FALSE(canvas_->UpdateLayout());
  e.SetAnchoredPosition({5, 0});
  EXPECT_TRUE(canvas_->UpdateLayout());
  EXPECT_EQ(canvas_->LayoutCount(), count + 1);
  // A new colour or fill changes the quads, not the places: no layout, a new mesh.
  e.SetSizeDelta({100, 100});
  engine::ui::Image& image = e.AddImage();
  ASSERT_FALSE(canvas_->DrawData().vertices.empty());
  const engine::Color red{1, 0, 0, 1};
  image.SetColor(red);
  EXPECT_FALSE(canvas_->UpdateLayout());
  EXPECT_EQ(canvas_->DrawData().vertices.front().rgba, engine::ui::PackColor(red));
  image.SetFillAmount(0.5f);
  EXPECT_FALSE(canvas_->UpdateLayout());
}

TEST_F(CanvasLayoutTest, GroupsMultiplyAlphaAndPassTheirFlagsDown) {
  engine::ui::Element& panel = Root().AddChild("panel");
  panel.Group().alpha = 0.5f;
  engine::ui::Element& inner = panel.AddChild("inner");
  inner.Group().alpha = 0.5f;
  inner.Group().blocksRaycasts = true;
  panel.Group().interactable = false;
  panel.GroupChanged();
  EXPECT_FLOAT_EQ(inner.EffectiveAlpha(), 0.25f);
  EXPECT_FALSE(inner.Interactable());
  EXPECT_TRUE(inner.BlocksRaycasts());
  panel.Group().blocksRaycasts = false;
  EXPECT_FALSE(inner.BlocksRaycasts());  // a child cannot block inside a branch that lets presses through
}

TEST_F(CanvasLayoutTest, LayoutGroupsPlaceRowsColumnsAndGridsAndFitTheirContent) {
  engine::ui::Element& column = Box(Root(), "column", {0, 0, 400, 1000});
  auto& v = column.Add<engine::ui::LayoutGroup>(engine::ui::LayoutAxis::Vertical);
  v.padding = {10, 10, 20, 0};
  v.spacing = 5;
  v.fitContent = true;
  for (int i = 0; i < 3; ++i) column.AddChild("row").SetSizeDelta({100, 50});
  column.AddChild("hidden").SetActive(false);
  canvas_->UpdateLayout();
  EXPECT_FLOAT_EQ(column.Transform().sizeDelta.y, 20 + 3 * 50 + 2 * 5);
  float top = column.LocalRect().YMax();
  EXPECT_EQ(column.Child(0).LocalRect(), (Rect{10, top - 20 - 50, 100, 50}));
  EXPECT_EQ(column.Child(2).LocalRect(), (Rect{10, top - 20 - 160, 100, 50}));

  engine::ui::Element& grid = Box(Root(), "grid", {500, 0, 400, 400});
  auto& g = grid.Add<engine::ui::LayoutGroup>(engine::ui::LayoutAxis::Grid);
  g.columns = 3;
  g.cellSize = {100, 100};
  g.gridSpacing = {10, 20};
  for (int i = 0; i < 5; ++i) grid.AddChild("tile");
  canvas_->UpdateLayout();
  EXPECT_EQ(grid.Child(4).LocalRect(), (Rect{500 + 110, 400 - 220, 100, 100}));  // second row, second column
}

namespace {

// What a layout leaves: every element's rectangles, the quads drawn (places, colours with their
// alpha, clipping) and what a press on a grid of points would hit.
struct Placed {
  std::vector<Rect> rects;
  std::vector<float> vertices;
  std::vector<Rect> clips;
  std::vector<long> hits;  // index of the element hit in the tree's list, -1 for none
  bool operator==(const Placed&) const = default;
};
void CollectRects(const engine::ui::Element& e, Placed& out) {
  out.rects.push_back(e.LocalRect());
  out.rects.push_back(e.ScreenRect());
  for (size_t i = 0; i < e.ChildCount(); ++i) CollectRects(e.Child(i), out);
}
Placed Collect(engine::ui::Canvas& canvas, const std::vector<engine::ui::Element*>& elements) {
  Placed out;
  CollectRects(canvas.Root(), out);
  for (const engine::ui::UiVertex& v : canvas.DrawData().vertices)
    out.vertices.insert(out.vertices.end(), {v.x, v.y, v.u, v.v, static_cast<float>(v.rgba)});
  for (const engine::ui::UiBatch& b : canvas.DrawData().batches) out.clips.push_back(b.clipped ? b.clip : Rect{-1, -1, 0, 0});
  for (float x = 0; x < 1080; x += 60)
    for (float y = 0; y < 1920; y += 60) {
      auto at = std::find(elements.begin(), elements.end(), canvas.Raycast({x, y}));
      out.hits.push_back(at == elements.end() ? -1 : at - elements.begin());
    }
  return out;
}

}  // namespace

TEST_F(CanvasLayoutTest, OnlyTheChangedBranchIsLaidOutUnlessALayoutGroupReadsIt) {
  engine::ui::Element& bar = Box(Root(), "bar", {0, 0, 400, 50});
  engine::ui::Element& fill = bar.AddChild("fill");
  fill.SetSizeDelta({0, 0});
  engine::ui::Element& list = Box(Root(), "list", {0, 100, 400, 400});
  list.Add<engine::ui::LayoutGroup>(engine::ui::LayoutAxis::Vertical).fitContent = true;
  engine::ui::Element& row = list.AddChild("row");
  row.SetSizeDelta({100, 50});
  engine::ui::Element& label = row.AddChild("label");
  canvas_->UpdateLayout();
  struct Case {
    const char* what;
    std::function<void()> change;
    bool whole;
  };
  const Case cases[] = {
      {"a fill's anchors under a plain bar", [&] { fill.SetAnchors({0, 0}, {0.5f, 1}); }, false},
      {"the bar itself moves", [&] { bar.SetAnchoredPosition({10, 0}); }, false},
      {"a row of a fitted list grows", [&] { row.SetSizeDelta({100, 80}); }, true},
      {"a label inside that row moves", [&] { label.SetAnchoredPosition({3, 0}); }, true},
      {"a child is added", [&] { fill.AddChild("mark"); }, true},
      {"the root's rectangle", [&] { Root().SetScale(0.5f); }, true},
  };
  for (const Case& c : cases) {
    uint64_t layouts = canvas_->LayoutCount(), whole = canvas_->WholeLayoutCount();
    c.change();
    EXPECT_TRUE(canvas_->UpdateLayout()) << c.what;
    EXPECT_EQ(canvas_->LayoutCount(), layouts + 1) << c.what;
    EXPECT_EQ(canvas_->WholeLayoutCount(), whole + (c.whole ? 1 : 0)) << c.what;
  }
  EXPECT_EQ(fill.LocalRect().width, 200.0f);  // half the bar, placed by the branch's own layout
}

// Seeded trees of panels with groups (some hidden: alpha 0, no presses), clipping, inactive
// branches and fitted lists, changed a few elements at a time. Two copies take the same changes:
// one lays out only the changed branches, the other the whole tree every time; after each change
// both must hold the same places, quads and hits, hidden and inactive elements included.
TEST_F(CanvasLayoutTest, AChangedBranchIsPlacedWhereAWholeLayoutPlacesIt) {
  struct Tree {
    engine::ui::Canvas* canvas;
    std::vector<engine::ui::Element*> all;
  };
  auto build = [this](const char* name) {
    Tree t{&Create(name).AddComponent<engine::ui::Canvas>(), {}};
    std::mt19937 rng(99);
    auto in = [&rng](float low, float high) { return low + (high - low) * static_cast<float>(rng() % 10000) / 10000.0f; };
    std::function<void(engine::ui::Element&, int)> grow = [&](engine::ui::Element& parent, int depth) {
      int children = depth == 0 ? 6 : depth < 3 ? 1 + static_cast<int>(rng() % 3) : 0;
      for (int i = 0; i < children; ++i) {
        engine::ui::Element& e = Box(parent, "e", {in(0, 300), in(0, 300), in(20, 400), in(20, 400)});
        e.AddImage();
        t.all.push_back(&e);
        switch (rng() % 8) {
          case 0: e.Group().alpha = 0.5f; break;
          case 1:  // a hidden panel
            e.Group().alpha = 0.0f;
            e.Group().interactable = false;
            e.Group().blocksRaycasts = false;
            break;
          case 2:
          case 3:
          case 5: e.SetClipsChildren(true); break;
          case 4:  // fitted lists of leaves only: nested ones settle over several layouts
            if (depth == 1) e.Add<engine::ui::LayoutGroup>(engine::ui::LayoutAxis::Horizontal).fitContent = true;
            break;
          default: break;
        }
        grow(e, depth + 1);
      }
    };
    grow(t.canvas->Root(), 0);
    t.canvas->UpdateLayout();
    return t;
  };
  Tree branches = build("branches"), whole = build("whole");
  ASSERT_EQ(branches.all.size(), whole.all.size());
  std::mt19937 rng(7);
  auto in = [&rng](float low, float high) { return low + (high - low) * static_cast<float>(rng() % 10000) / 10000.0f; };
  int branchLayouts = 0;
  for (int round = 0; round < 300; ++round) {
    for (int k = 1 + static_cast<int>(rng() % 3); k > 0; --k) {
      size_t index = rng() % branches.all.size();
      uint32_t what = rng() % 6;
      Vec2 a{in(0, 300), in(0, 300)}, b{in(0.5f, 1), in(0.5f, 1)};
      for (Tree* t : {&branches, &whole}) {
        engine::ui::Element& e = *t->all[index];
        switch (what) {
          case 0: e.SetAnchoredPosition(a); break;
          case 1: e.SetSizeDelta(a + Vec2{20, 20}); break;
          case 2: e.SetScale(0.5f + b.x); break;
          case 3: e.SetActive(!e.ActiveSelf()); break;
          case 4: {
            bool show = !e.GroupIfAny() || e.GroupIfAny()->alpha <= 0.0f;
            e.Group().alpha = show ? 1.0f : 0.0f;
            e.Group().interactable = e.Group().blocksRaycasts = show;
            e.GroupChanged();
            break;
          }
          default: e.SetAnchors(a * (1.0f / 600.0f), b); break;
        }
      }
    }
    uint64_t wholeLayouts = branches.canvas->WholeLayoutCount();
    branches.canvas->UpdateLayout();
    if (branches.canvas->WholeLayoutCount() == wholeLayouts) ++branchLayouts;
    whole.canvas->MarkDirty();
    whole.canvas->UpdateLayout();
    ASSERT_TRUE(Collect(*branches.canvas, branches.all) == Collect(*whole.canvas, whole.all)) << "round " << round;
  }
  EXPECT_GT(branchLayouts, 100);  // most rounds changed only branches no layout group reads
}
