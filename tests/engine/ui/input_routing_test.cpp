// Presses reach the topmost blocking element; groups decide what blocks and what responds; the
// game sees only the touches the UI did not take.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "ui_fixture.h"

using engine::Vec2;
using engine::ui::Rect;

namespace {

// Plays scripted touches on a canvas and checks which control reacts and whether the touch counts
// as the UI's. Touches are queued for coming frames and take effect as the frames are stepped. The
// order of creation matters: of overlapping siblings, the one added later lies on top and meets
// the press first. Listeners count clicks in variables of the test through pointers or references,
// so those variables must live as long as touches are played.
class InputRoutingTest : public uitest::UiTest {
 protected:
  engine::ui::Button& MakeButton(engine::ui::Element& parent, Rect r, int* clicks) {
    engine::ui::Element& e = Box(parent, "button", r);
    // The image gives the button its graphic, whose colour the tests read to see the button's
    // state.
    e.AddImage();
    auto& b = e.Add<engine::ui::Button>();
    b.onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }
};

}  // namespace

TEST_F(InputRoutingTest, AButtonClicksAndTheGameNeverSeesThatTouch) {
  int clicks = 0;
  MakeButton(Root(), {100, 100, 200, 100}, &clicks);
  bool takenOnPress = false, takenOnRelease = false;
  script_->Tap(uitest::At::Frame(1), {150, 150});
  // The tap is pressed in one frame and released in the next, so the two single steps look at each
  // half separately.
  Step(1);
  takenOnPress = engine::ui::UiSystem::TouchTakenByUi(engine::Input::GetTouch(0).fingerId);
  Step(1);
  takenOnRelease = engine::ui::UiSystem::TouchTakenByUi(engine::Input::GetTouch(0).fingerId);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(takenOnPress);
  EXPECT_TRUE(takenOnRelease);  // the release of a UI touch is the UI's too
  TapAt({600, 600});  // on nothing: the game's
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(engine::ui::UiSystem::TouchTakenByUi(0));
}

TEST_F(InputRoutingTest, ABlockingPanelOverAButtonTakesThePress) {
  int clicks = 0;
  MakeButton(Root(), {100, 100, 200, 100}, &clicks);
  engine::ui::Element& panel = Box(Root(), "panel", {0, 0, 1080, 1920});
  panel.AddImage().SetColor({0, 0, 0, 0.5f});
  TapAt({150, 150});
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(engine::ui::UiSystem::TouchTakenByUi(0));
  // The same panel hidden by its group lets presses through.
  panel.Group().SetVisible(false);
  TapAt({150, 150});
  EXPECT_EQ(clicks, 1);
}

TEST_F(InputRoutingTest, CanvasGroupsSwitchControlsOffAndLetPressesThrough) {
  int clicks = 0, behind = 0;
  MakeButton(Root(), {0, 0, 1080, 1920}, &behind);  // a full-screen control under the menu
  engine::ui::Element& menu = Root().AddChild("menu");
  // The menu fills the screen, so its button keeps the same coordinates as one placed on the root,
  // and (150, 150) falls inside it.
  menu.SetTransform(engine::ui::RectTransform::Stretch());
  MakeButton(menu, {100, 100, 200, 100}, &clicks);

  menu.Group().interactable = false;  // still blocks, does not respond
  TapAt({150, 150});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(behind, 0);

  // Only blocking is off now. The button would respond again, but presses no longer find it and
  // reach the control behind.
  menu.Group().interactable = true;
  menu.Group().blocksRaycasts = false;  // presses fall through to what lies under it
  TapAt({150, 150});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(behind, 1);

  menu.Group().blocksRaycasts = true;
  menu.SetActive(false);
  // Blocking is on again, yet an inactive menu takes no part in the search, so the count behind
  // goes from 1 to 2.
  TapAt({150, 150});
  EXPECT_EQ(behind, 2);
}

TEST_F(InputRoutingTest, ADisabledButtonShowsItsLookAndIgnoresPresses) {
  int clicks = 0;
  engine::ui::Button& b = MakeButton(Root(), {100, 100, 200, 100}, &clicks);
  b.SetInteractable(false);
  // Read without a step in between: the colour changes in the call itself.
  EXPECT_EQ(b.Owner().GetGraphic()->GetColor(), b.Colors().disabled);
  TapAt({150, 150});
  EXPECT_EQ(clicks, 0);
  b.SetInteractable(true);
  script_->Press(uitest::At::Frame(engine::Time::FrameCount() + 1), {150, 150});
  // The press is not released yet, so the button is seen while held down.
  Step(1);
  EXPECT_EQ(b.Owner().GetGraphic()->GetColor(), b.Colors().pressed);
  script_->Move(uitest::At::Frame(engine::Time::FrameCount() + 1), {900, 900});  // slide off, then release
  script_->Release(uitest::At::Frame(engine::Time::FrameCount() + 2));
  // The move falls in the first of these frames and the release in the second; a click needs the
  // release on the button it began on.
  Step(3);
  EXPECT_EQ(clicks, 0);  // released elsewhere: no click
  EXPECT_EQ(b.Owner().GetGraphic()->GetColor(), b.Colors().normal);
}

TEST_F(InputRoutingTest, TriggersTogglesAndSlidersRespond) {
  std::vector<engine::ui::EventTriggerType> seen;
  engine::ui::Element& area = Box(Root(), "area", {0, 1000, 1080, 500});
  area.AddImage();
  auto& trigger = area.Add<engine::ui::EventTrigger>();
  // Each listener keeps its own copy of the type, so the list records the order in which the
  // events arrive, with the click after the release.
  for (auto type : {engine::ui::EventTriggerType::PointerDown, engine::ui::EventTriggerType::PointerUp,
                    engine::ui::EventTriggerType::PointerClick})
    trigger.AddListener(type, [&seen, type](const engine::ui::PointerData&) { seen.push_back(type); });
  TapAt({500, 1200});
  EXPECT_EQ(seen, (std::vector{engine::ui::EventTriggerType::PointerDown, engine::ui::EventTriggerType::PointerUp,
                               engine::ui::EventTriggerType::PointerClick}));

  engine::ui::Element& toggleBox = Box(Root(), "toggle", {0, 0, 100, 100});
  toggleBox.AddImage();
  engine::ui::Element& check = toggleBox.AddChild("check");
  auto& toggle = toggleBox.Add<engine::ui::Toggle>();
  toggle.SetGraphic(&check);
  std::vector<bool> values;
  toggle.onValueChanged.AddListener([&](bool on) { values.push_back(on); });
  // The toggle starts off and hides its check mark as soon as the mark is assigned.
  EXPECT_FALSE(check.ActiveSelf());
  TapAt({50, 50});
  TapAt({50, 50});
  EXPECT_EQ(values, (std::vector{true, false}));

  engine::ui::Element& sliderBox = Box(Root(), "slider", {200, 0, 400, 50});
  sliderBox.AddImage();
  engine::ui::Element& fill = sliderBox.AddChild("fill");
  auto& slider = sliderBox.Add<engine::ui::Slider>();
  slider.SetRange(0, 10, true);
  slider.SetFillRect(&fill);
  // The slider starts at x = 200 and is 400 wide with a range of 0 to 10. So 300 gives 100 / 400 *
  // 10 = 2.5, rounded to 3, and 520 gives 320 / 400 * 10 = 8. Each move has its own frame, so the
  // single steps below see one value each.
  script_->Press(uitest::At::Frame(engine::Time::FrameCount() + 1), {300, 25});
  script_->Move(uitest::At::Frame(engine::Time::FrameCount() + 2), {520, 25});
  script_->Move(uitest::At::Frame(engine::Time::FrameCount() + 3), {2000, 25});  // past the end: clamped
  Step(1);
  EXPECT_FLOAT_EQ(slider.Value(), 3);  // 100 of 400 pixels, rounded to a whole number
  Step(1);
  EXPECT_FLOAT_EQ(slider.Value(), 8);
  Step(1);
  EXPECT_FLOAT_EQ(slider.Value(), 10);
  // The fill follows the value through its right anchor, which is 1 at the end of the range.
  EXPECT_EQ(fill.Transform().anchorMax, (Vec2{1, 1}));
}

TEST_F(InputRoutingTest, AScrollViewClipsItsContentAndADragThereIsNoClick) {
  engine::ui::Element& view = Box(Root(), "view", {0, 0, 500, 500});
  view.AddImage();
  auto& scroll = view.Add<engine::ui::ScrollView>();
  engine::ui::Element& content = view.AddChild("content");
  // Content 1500 high in a view 500 high leaves 1000 to scroll. At the start the tops line up, so
  // the row at 1400 in the content shows at 400 to 500 in the view.
  content.SetSizeDelta({500, 1500});
  scroll.SetContent(&content);
  int clicks = 0, hidden = 0;
  engine::ui::Element& top = Box(content, "top", {0, 1400, 500, 100});
  top.AddImage();
  top.Add<engine::ui::Button>().onClick.AddListener([&] { ++clicks; });
  engine::ui::Element& low = Box(content, "low", {0, 0, 500, 100});  // 1000 below the viewport's floor
  low.AddImage();
  low.Add<engine::ui::Button>().onClick.AddListener([&] { ++hidden; });
  // The raycasts below run without a frame step, so the layout is brought up to date by hand.
  canvas_->UpdateLayout();
  EXPECT_EQ(canvas_->Raycast({250, 450}), &top);
  EXPECT_EQ(canvas_->Raycast({250, 600}), nullptr);  // content above the viewport is cut off

  // A drag up by 300 pixels scrolls and does not click the button it began on.
  uint64_t f = engine::Time::FrameCount();
  // The press lands on the top row's button and moves from 450 to 750, and the content follows one
  // to one. Once the press has become a scroll, the release no longer counts as a click.
  script_->Press(uitest::At::Frame(f + 1), {250, 450});
  script_->Move(uitest::At::Frame(f + 2), {250, 600});
  script_->Move(uitest::At::Frame(f + 3), {250, 750});
  script_->Release(uitest::At::Frame(f + 4));
  Step(5);
  EXPECT_EQ(clicks, 0);
  EXPECT_FLOAT_EQ(content.Transform().anchoredPosition.y, 300);
  // Position 1 is the end: the content has moved up by the full 1000, which brings the low row to
  // 0 to 100, under the tap at y = 50.
  scroll.SetNormalizedPosition(1);
  TapAt({250, 50});
  EXPECT_EQ(hidden, 1);  // scrolled to the end, the last row is reachable
}
