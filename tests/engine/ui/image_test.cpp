// What images and texts hand the renderer: quads in screen pixels, batched by texture.
#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

using engine::ui::Rect;

namespace {

// Places images and texts at fixed rectangles and checks the draw data the canvas produces: the
// box around the vertices, quad counts, packed colours and batches. The tests change an image and
// ask for the data again without stepping a frame, so a change must show at the next read. The y
// axis points up, so a rectangle's y is its bottom edge.
class ImageTest : public uitest::UiTest {
 protected:
  engine::ui::Image& MakeImage(Rect r) {
    engine::ui::Element& e = Box(Root(), "image", r);
    return e.AddImage();
  }
  // The bounding box of every vertex drawn.
  Rect Bounds() {
    const auto& v = canvas_->DrawData().vertices;
    // The limits start inside out so that the first vertex replaces them. With no vertices the
    // result is meaningless, which is why the tests check for an empty list instead.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const auto& p : v) {
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
  }
};

}  // namespace

// The arguments are copied once, since Bounds() walks all vertices. A Rect written with braces
// needs parentheses around it, or its commas would split the macro's arguments.
#define EXPECT_RECT_NEAR(a, b)            \
  do {                                    \
    Rect ra = (a), rb = (b);              \
    EXPECT_NEAR(ra.x, rb.x, 1e-3);        \
    EXPECT_NEAR(ra.y, rb.y, 1e-3);        \
    EXPECT_NEAR(ra.width, rb.width, 1e-3); \
    EXPECT_NEAR(ra.height, rb.height, 1e-3); \
  } while (0)

TEST_F(ImageTest, FilledImagesDrawTheirShare) {
  engine::ui::Image& image = MakeImage({100, 100, 400, 200});
  image.SetType(engine::ui::ImageType::Filled);
  // A quarter of 400 is 100 pixels; filled from the right, the strip starts at 100 + 400 - 100 =
  // 400.
  image.SetFillAmount(0.25f);
  EXPECT_EQ(Bounds(), (Rect{100, 100, 100, 200}));
  image.SetFillOrigin(engine::ui::FillOrigin::Right);
  EXPECT_EQ(Bounds(), (Rect{400, 100, 100, 200}));
  image.SetFillMethod(engine::ui::FillMethod::Vertical);
  image.SetFillOrigin(engine::ui::FillOrigin::Bottom);
  image.SetFillAmount(0.5f);
  EXPECT_EQ(Bounds(), (Rect{100, 100, 400, 100}));
  image.SetFillAmount(-1);  // clamped: nothing drawn
  EXPECT_TRUE(canvas_->DrawData().vertices.empty());

  image.SetFillMethod(engine::ui::FillMethod::Radial360);
  image.SetFillOrigin(engine::ui::FillOrigin::Top);
  image.SetFillAmount(0.25f);  // a quarter sweep from the top: the top-right quarter
  // The centre is (300, 200), so the top-right quarter is 200 wide and 100 high from there.
  EXPECT_RECT_NEAR(Bounds(), (Rect{300, 200, 200, 100}));
  image.SetFillAmount(1);
  EXPECT_RECT_NEAR(Bounds(), (Rect{100, 100, 400, 200}));
  EXPECT_EQ(canvas_->DrawData().QuadCount(), 8u);  // one triangle per half-edge
}

TEST_F(ImageTest, SlicedImagesKeepTheirCornersAndAlphaFollowsTheGroups) {
  engine::ui::Image& image = MakeImage({0, 0, 600, 200});
  image.SetSprite(engine::ui::BuiltInSprite("Rounded"));
  image.SetType(engine::ui::ImageType::Sliced);
  const auto& data = canvas_->DrawData();
  // Three columns by three rows: four corners, four edges and the middle.
  ASSERT_EQ(data.QuadCount(), 9u);
  float border = image.GetSprite()->border.left;
  EXPECT_FLOAT_EQ(data.vertices[2].x, border);  // the bottom-left corner quad is border-sized
  EXPECT_FLOAT_EQ(data.vertices[2].y, border);
  image.SetColor({1, 1, 1, 1});
  image.Owner().Group().alpha = 0.5f;
  image.Owner().GroupChanged();
  // Alpha sits in the top byte: 0.5 * 255 = 127.5, rounded to 128.
  EXPECT_EQ(canvas_->DrawData().vertices[0].rgba >> 24, 128u);
  image.Owner().Group().alpha = 0;
  image.Owner().GroupChanged();
  EXPECT_TRUE(canvas_->DrawData().vertices.empty());  // invisible: nothing to draw
}

TEST_F(ImageTest, ImagesAndTextsBatchByTextureInDrawOrder) {
  MakeImage({0, 0, 100, 100});
  MakeImage({0, 100, 100, 100});
  engine::ui::Element& label = Box(Root(), "label", {0, 200, 500, 100});
  label.AddText().SetText("Gold 12");
  MakeImage({0, 300, 100, 100});
  const auto& data = canvas_->DrawData();
  // The first two images share a batch. The label needs another texture, so the last image starts
  // a third batch at quad 2 + 6 = 8, because merging it with the first would change the drawing
  // order.
  ASSERT_EQ(data.batches.size(), 3u);
  EXPECT_EQ(data.batches[0].quadCount, 2u);
  EXPECT_NE(data.batches[1].texture, nullptr);  // the font atlas
  EXPECT_EQ(data.batches[1].quadCount, 6u);     // six inked glyphs, the space takes none
  EXPECT_EQ(data.batches[2].firstQuad, 8u);
}
