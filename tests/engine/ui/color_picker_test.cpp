// The colour picker: the HSV conversions, presses and drags on its square and bar, and when its
// value-changed event is raised.
#include "engine/ui/color_picker.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/element.h"
#include "engine/ui/layout_file.h"
#include "engine/ui/mesh_builder.h"
#include "ui_fixture.h"

namespace {

using engine::Color;
using engine::Vec2;
using engine::ui::Hsv;

// Tests the HSV conversions as plain functions, then a live picker in a laid-out box, and last a
// picker built from an element definition. For the live picker, scripted touches are queued for
// coming frames and the frames are stepped; the picker then updates its HSV state and raises its
// event, which the fixture's listener appends to a list. The tests compare that list with the
// picker's current colour. Hue runs from 0 to 1 around the circle, so neighbouring pure colours
// lie one sixth apart.
constexpr float kSixth = 1.0f / 6.0f;

void ExpectColor(Color a, Color b, const char* what) {
  EXPECT_NEAR(a.r, b.r, 1e-5f) << what;
  EXPECT_NEAR(a.g, b.g, 1e-5f) << what;
  EXPECT_NEAR(a.b, b.b, 1e-5f) << what;
  EXPECT_NEAR(a.a, b.a, 1e-5f) << what;
}

TEST(ColorPickerHsvTest, ConvertsTheHueCircleGreysAndMixedColoursBothWays) {
  struct Case {
    const char* name;
    Color rgb;
    Hsv hsv;
  };
  // For sky the largest part is 0.8 and the smallest 0.2, so saturation is 0.6 / 0.8 = 0.75 and
  // hue is (4 + (0.2 - 0.4) / 0.6) / 6 = 0.6111. For rose the hue comes out as -0.25 / 6 and is
  // wrapped by adding 1. Greys have no hue of their own, and the table expects 0.
  const Case cases[] = {
      {"red", {1, 0, 0}, {0, 1, 1}},
      {"yellow", {1, 1, 0}, {kSixth, 1, 1}},
      {"green", {0, 1, 0}, {2 * kSixth, 1, 1}},
      {"cyan", {0, 1, 1}, {3 * kSixth, 1, 1}},
      {"blue", {0, 0, 1}, {4 * kSixth, 1, 1}},
      {"magenta", {1, 0, 1}, {5 * kSixth, 1, 1}},
      {"orange", {1, 0.5f, 0}, {kSixth / 2, 1, 1}},
      {"rose (hue just below 1)", {1, 0, 0.25f}, {1 - 0.25f * kSixth, 1, 1}},
      {"sky", {0.2f, 0.4f, 0.8f}, {0.6111111f, 0.75f, 0.8f}},
      {"white", {1, 1, 1}, {0, 0, 1}},
      {"grey", {0.5f, 0.5f, 0.5f}, {0, 0, 0.5f}},
      {"black", {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Hsv hsv = engine::ui::RgbToHsv(c.rgb);
    EXPECT_NEAR(hsv.h, c.hsv.h, 1e-5f) << c.name;
    EXPECT_NEAR(hsv.s, c.hsv.s, 1e-5f) << c.name;
    EXPECT_NEAR(hsv.v, c.hsv.v, 1e-5f) << c.name;
    ExpectColor(engine::ui::HsvToRgb(c.hsv), c.rgb, c.name);
  }
  ExpectColor(engine::ui::HsvToRgb({1, 1, 1}), {1, 0, 0}, "hue 1 is red again");
  // Saturation 2 becomes 1 and value -1 becomes 0, which is black whatever the hue; the alpha of
  // 0.4 passes through.
  ExpectColor(engine::ui::HsvToRgb({0.5f, 2, -1}, 0.4f), {0, 0, 0, 0.4f}, "out-of-range parts are clamped");
}

// Eleven steps per channel give 1331 colours, among them the greys and black, where the spread
// between the channels or the largest channel is zero and a plain division would fail.
TEST(ColorPickerHsvTest, EveryColourSurvivesARoundTrip) {
  for (int r = 0; r <= 10; ++r)
    for (int g = 0; g <= 10; ++g)
      for (int b = 0; b <= 10; ++b) {
        Color c{r / 10.0f, g / 10.0f, b / 10.0f, 1};
        Color back = engine::ui::HsvToRgb(engine::ui::RgbToHsv(c));
        ASSERT_NEAR(back.r, c.r, 1e-5f) << r << "," << g << "," << b;
        ASSERT_NEAR(back.g, c.g, 1e-5f) << r << "," << g << "," << b;
        ASSERT_NEAR(back.b, c.b, 1e-5f) << r << "," << g << "," << b;
      }
}

class ColorPickerTest : public uitest::UiTest {
 protected:
  // The listener is attached before a test body runs, so the list holds each event the test
  // causes. The step at the end gives the parts their screen rectangles, which the tests need to
  // aim their presses.
  ColorPickerTest() {
    box_ = &Box(Root(), "picker", {100, 100, 600, 600});
    box_->AddImage();
    picker_ = &box_->Add<engine::ui::ColorPicker>();
    picker_->onValueChanged.AddListener([this](Color c) { events_.push_back(c); });
    Step();  // laid out
  }
  // A point of a part at fractions (x, y) of its rectangle.
  static Vec2 At(const engine::ui::Element* part, float x, float y) {
    // Fractions outside 0 to 1 name points beyond the part, and y grows upwards, so 1 is the top
    // edge.
    engine::ui::Rect r = part->ScreenRect();
    return {r.x + x * r.width, r.y + y * r.height};
  }
  engine::ui::Element* box_ = nullptr;
  engine::ui::ColorPicker* picker_ = nullptr;
  std::vector<Color> events_;
};

TEST_F(ColorPickerTest, APressOnTheSquareSetsSaturationAndValueAndRaisesTheEventOnce) {
  picker_->SetColor({0, 0, 1, 0.5f}, false);  // blue, half transparent
  ASSERT_TRUE(events_.empty()) << "setting without notify raises nothing";
  // Saturation runs along x and value along y, so this point stands for 0.25 and 0.75.
  TapAt(At(picker_->SaturationValueArea(), 0.25f, 0.75f));
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_NEAR(picker_->CurrentHsv().h, 4 * kSixth, 1e-5f) << "the hue stays";
  EXPECT_NEAR(picker_->CurrentHsv().s, 0.25f, 0.01f);
  EXPECT_NEAR(picker_->CurrentHsv().v, 0.75f, 0.01f);
  ExpectColor(events_[0], picker_->CurrentColor(), "the event carries the new colour");
  EXPECT_FLOAT_EQ(events_[0].a, 0.5f) << "the alpha of the set colour is kept";

  TapAt(At(picker_->SaturationValueArea(), 0.25f, 0.75f));
  EXPECT_EQ(events_.size(), 1u) << "the same colour again is no change";
  TapAt(At(box_->Find("preview"), 0.5f, 0.5f));
  TapAt({box_->ScreenRect().x + 590, box_->ScreenRect().y + 5});  // outside both parts
  EXPECT_EQ(events_.size(), 1u) << "presses beside the square and the bar change nothing";
}

TEST_F(ColorPickerTest, ADragThatStartsOnTheBarMovesOnlyTheHueAndIsClamped) {
  picker_->SetColor({1, 0, 0}, false);
  // Frames are counted from the current one, because the fixture has already stepped.
  uint64_t f = engine::Time::FrameCount();
  script_->Press(uitest::At::Frame(f + 1), At(picker_->HueBar(), 0.5f, 0.0f));
  script_->Move(uitest::At::Frame(f + 2), At(picker_->HueBar(), 0.5f, 0.5f));
  // Far to the left over the square and above the top: still the bar, at its top end.
  script_->Move(uitest::At::Frame(f + 3), At(picker_->HueBar(), -3.0f, 1.8f));
  script_->Release(uitest::At::Frame(f + 4));
  // Two steps play the press and the first move, so the checks below see the drag halfway up the
  // bar, at hue 0.5. The three steps further down play the second move and the release.
  Step(2);
  EXPECT_NEAR(picker_->CurrentHsv().h, 0.5f, 0.01f);
  ExpectColor(picker_->CurrentColor(), engine::ui::HsvToRgb(picker_->CurrentHsv()), "cyan");
  Step(3);
  // The height of 1.8 is clamped to 1 and stays 1 instead of wrapping to 0, though both are red.
  // Saturation and value stay at 1 although the pointer passed over the square.
  EXPECT_FLOAT_EQ(picker_->CurrentHsv().h, 1.0f);
  EXPECT_FLOAT_EQ(picker_->CurrentHsv().s, 1.0f);
  EXPECT_FLOAT_EQ(picker_->CurrentHsv().v, 1.0f);
  // Red to cyan and cyan back to red are two changes; the test leaves open whether the press at
  // hue 0 adds another.
  ASSERT_GE(events_.size(), 2u);
  ExpectColor(events_.back(), {1, 0, 0}, "the top of the bar is red");
}

TEST_F(ColorPickerTest, SettingAGreyKeepsTheHueAndNotifiesOnlyOnAChange) {
  picker_->SetColor({0, 1, 0});
  ASSERT_EQ(events_.size(), 1u);
  picker_->SetColor({0, 1, 0});
  EXPECT_EQ(events_.size(), 1u);
  // The conversion alone would give hue 0 for a grey; the picker holds on to the green's 2/6
  // instead.
  picker_->SetColor({0.5f, 0.5f, 0.5f});
  EXPECT_NEAR(picker_->CurrentHsv().h, 2 * kSixth, 1e-5f) << "a grey leaves the hue bar where it was";
  picker_->SetColor({0, 0, 0});
  EXPECT_NEAR(picker_->CurrentHsv().h, 2 * kSixth, 1e-5f);
  EXPECT_FLOAT_EQ(picker_->CurrentHsv().s, 0.0f) << "black keeps the grey's saturation";
  // Green, grey and black raise one event each, and the repeated green none.
  EXPECT_EQ(events_.size(), 3u);
}

TEST_F(ColorPickerTest, ANonInteractableGroupIgnoresPresses) {
  box_->Group().interactable = false;
  box_->GroupChanged();
  TapAt(At(picker_->SaturationValueArea(), 0.5f, 0.5f));
  EXPECT_TRUE(events_.empty());
}

TEST_F(ColorPickerTest, TheSquareIsDrawnAtTheCurrentHue) {
  picker_->SetColor({0, 0, 1}, false);
  engine::ui::UiDrawData data;
  engine::ui::MeshBuilder mesh(data);
  const engine::ui::Rect r{0, 0, 80, 80};
  // The graphic is built straight into local draw data at the origin, so its corners lie at
  // exactly 0 and 80 and can be found with an equality test.
  picker_->SaturationValueArea()->GetGraphic()->Build(mesh, r, 1, 1);
  ASSERT_GT(data.vertices.size(), 4u);
  // The top-right corner is the pure hue, the bottom black, the top-left white.
  auto colourAt = [&](float x, float y) {
    for (const engine::ui::UiVertex& v : data.vertices)
      if (v.x == x && v.y == y) return v.rgba;
    // Reached when no vertex lies on the corner; the value matches none of the expected colours,
    // so the comparison fails.
    return 0xDEADBEEFu;
  };
  EXPECT_EQ(colourAt(80, 80), engine::ui::PackColor({0, 0, 1, 1}));
  EXPECT_EQ(colourAt(0, 80), engine::ui::PackColor({1, 1, 1, 1}));
  EXPECT_EQ(colourAt(80, 0), engine::ui::PackColor({0, 0, 0, 1}));
}

TEST(ColorPickerLayoutTest, ALayoutFileDeclaresAPickerWithItsParts) {
  engine::ui::Element root(nullptr, nullptr, "root");
  // Only the name and the kind are filled in, so the parts found below are created by the control
  // itself.
  engine::ui::ElementDef def;
  def.name = "picker";
  def.control.kind = engine::ui::ControlKind::ColorPicker;
  engine::ui::Element& e = engine::ui::Instantiate(def, root);
  ASSERT_NE(e.Get<engine::ui::ColorPicker>(), nullptr);
  EXPECT_NE(e.Find("saturationValue"), nullptr);
  EXPECT_NE(e.Find("hue/handle"), nullptr);
  EXPECT_NE(e.Find("preview"), nullptr);
}

}  // namespace
