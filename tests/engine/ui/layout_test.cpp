// Rectangles, canvas scaling with the safe area, groups and layout groups.
#include <gtest/gtest.h>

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
  e.SetAnchoredPosition({0, 0});  // the same value: no change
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
