// The season progress bar and the leader bar, each on a small canvas of its own.
#include <gtest/gtest.h>

#include "core/firebase_controller.h"
#include "core/season_manager.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/element.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "race/leader_bar.h"
#include "support/scene_test.h"
#include "ui/leader_bar_manager.h"
#include "ui/progress_bar_script.h"

namespace {

using GameUI::LeaderBarManager;
using GameUI::ProgressBarScript;

// Builds one progress bar by hand on a canvas, with empty and filled parts under separate parents
// so that tests can count each kind on its own.
class ProgressBarTest : public testsupport::SceneTest {
 protected:
  void SetUp() override {
    // A new in-memory store for each test keeps saved values from leaking between tests.
    engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
    FirebaseController::SeasonRewardedStatus = false;
    engine::GameObject& go = Create("bar");
    go.SetActive(false);  // wakes once its parts are set
    auto& canvas = go.AddComponent<engine::ui::Canvas>();
    engine::ui::Element& bg = canvas.Root().AddChild("bg");
    // The width is fixed at 600 because the expected sizes depend on it: four stages take 4 x
    // (127.5 + 22.5) = 600.
    bg.SetTransform(engine::ui::RectTransform::Fixed({0.5f, 0.5f}, {0, 0}, {600, 60}));
    bar_ = &go.AddComponent<ProgressBarScript>();
    bar_->progressBarBg = &bg;
    bar_->emptyBarParent = &bg.AddChild("empty");
    bar_->filledBarParent = &bg.AddChild("filled");
    bar_->emptyBarParent->SetTransform(engine::ui::RectTransform::Stretch());
    bar_->filledBarParent->SetTransform(engine::ui::RectTransform::Stretch());
    bar_->progressBarPartSprite = engine::ui::BuiltInSprite("Rounded");
    // A straight line from (0, 0) to (1, 1) makes the fill amount equal the elapsed share of the
    // animation, so tests can predict it from time alone.
    bar_->fillBarAnimationCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    go.SetActive(true);
    Step();
  }
  void TearDown() override {
    // The flag is static and outlives the fixture, so a test that turns it on must not pass it to
    // the next one.
    FirebaseController::SeasonRewardedStatus = false;
    // This override hides the base version, which clears the scene while the engine still exists,
    // so it has to be called explicitly.
    SceneTest::TearDown();
  }
  // Computes element rectangles at once, without running a frame, so animations do not advance.
  void Layout() { bar_->Owner().GetComponent<engine::ui::Canvas>()->UpdateLayout(); }
  int EmptyParts() const { return static_cast<int>(bar_->emptyBarParent->ChildCount()); }
  int FilledParts() const { return static_cast<int>(bar_->filledBarParent->ChildCount()); }

  // The scene's object owns the component; the pointer is good only until TearDown clears the
  // scene.
  ProgressBarScript* bar_ = nullptr;
};

TEST_F(ProgressBarTest, PartsAndGapsAreCentredInTheBackground) {
  struct Case {
    int stages;
    float part, gap, leftPadding;
  };
  // Four parts fill the width but for half a gap at each end; from six on the row overhangs
  // (the padding is truncated toward zero: -7.5 becomes -7).
  for (Case c : {Case{4, 127.5f, 22.5f, 11.0f}, Case{1, 465.0f, 90.0f, 67.0f}, Case{6, 90.0f, 15.0f, -7.0f}}) {
    // One bar goes through 4, 1 and 6 stages, so the part count has to shrink as well as grow.
    bar_->SetStageCountInSeason(c.stages);
    EXPECT_FLOAT_EQ(bar_->BarWidth(), c.part) << c.stages;
    EXPECT_FLOAT_EQ(bar_->GapBetweenBars(), c.gap) << c.stages;
    EXPECT_EQ(EmptyParts(), c.stages);
    Layout();  // the first empty part starts at the padding
    const engine::ui::Element& first = bar_->emptyBarParent->Child(0);
    // Measured from the background's left edge. For four stages the row is 4 x 127.5 + 3 x 22.5 =
    // 577.5 wide, which leaves 11.25 at each side, truncated to 11.
    EXPECT_NEAR(first.LocalRect().x - bar_->progressBarBg->LocalRect().x, c.leftPadding, 0.01f) << c.stages;
    EXPECT_FLOAT_EQ(first.LocalRect().width, c.part);
  }
}

TEST_F(ProgressBarTest, TheSameStageCountKeepsTheBarAndANewOneKeepsTheFilledParts) {
  bar_->SetStageCountInSeason(4);
  bar_->SetCompletedLevelCount(2);
  // Kept to compare identity: a rebuilt bar would have the same number of parts, so counting could
  // not tell the difference.
  engine::ui::Image* firstFilled = bar_->FilledParts().front();
  bar_->SetStageCountInSeason(4);
  EXPECT_EQ(bar_->FilledParts().front(), firstFilled) << "not rebuilt";
  bar_->SetStageCountInSeason(5);
  EXPECT_EQ(FilledParts(), 2);
  EXPECT_EQ(EmptyParts(), 5);
}

TEST_F(ProgressBarTest, AWonStageShowsTheEarlierOnesFullAndFillsTheNewOneAlongTheCurve) {
  bar_->SetStageCountInSeason(4);
  bar_->SetCompletedLevelCount(2);
  int completed = 0;
  auto sub = bar_->onFillAnimCompleted.Subscribe([&] { ++completed; });
  SeasonManager::SetCurrentStage(3);
  bar_->IncreaseCompletedStageCount();
  // The two parts filled earlier plus the new one, which starts at zero and is the only one that
  // animates.
  ASSERT_EQ(FilledParts(), 3);
  EXPECT_EQ(bar_->FilledParts()[0]->FillAmount(), 1.0f);
  EXPECT_EQ(bar_->FilledParts()[1]->FillAmount(), 1.0f);
  engine::ui::Image* fresh = bar_->FilledParts()[2];
  EXPECT_EQ(fresh->FillAmount(), 0.0f);
  EXPECT_TRUE(bar_->FillAnimRunning());
  // Thirty frames of 1/60 s, half of a fill that lasts about a second. The tolerance of 0.04
  // allows for a little over two frames.
  StepSeconds(0.5f);
  EXPECT_NEAR(fresh->FillAmount(), 0.5f, 0.04f);
  EXPECT_TRUE(bar_->FillAnimRunning());
  // Brings the total to 63 frames, or 1.05 s, just past the end, so the fill must be exactly full
  // and the event raised once.
  StepSeconds(0.55f);
  EXPECT_EQ(fresh->FillAmount(), 1.0f);
  EXPECT_FALSE(bar_->FillAnimRunning());
  EXPECT_EQ(completed, 1);
}

TEST_F(ProgressBarTest, AClearingDuringTheFillStopsTheAnimation) {
  bar_->SetStageCountInSeason(3);
  SeasonManager::SetCurrentStage(1);
  bar_->IncreaseCompletedStageCount();
  // Eighteen frames, so the clearing lands in the middle of the fill.
  StepSeconds(0.3f);
  bar_->ClearAllBars();
  EXPECT_FALSE(bar_->FillAnimRunning());
  EXPECT_EQ(FilledParts(), 0);
  // Runs past the moment the fill would have ended, to show that the stopped animation neither
  // resumes nor brings its part back.
  StepSeconds(1.0f);
  EXPECT_FALSE(bar_->FillAnimRunning());
  EXPECT_EQ(FilledParts(), 0);
}

TEST_F(ProgressBarTest, AFailedSeasonEmptiesTheBarOnlyWhenSeasonsAreRewarded) {
  for (bool rewarded : {false, true}) {
    FirebaseController::SeasonRewardedStatus = rewarded;
    bar_->SetStageCountInSeason(4);
    bar_->SetCompletedLevelCount(2);
    // Raises the event directly, so only the bar's reaction is tested. The filled parts go when
    // the flag is on and both stay when it is off; the four empty ones remain either way.
    SeasonManager::Instance().OnSeasonFailed.Invoke(1);
    EXPECT_EQ(FilledParts(), rewarded ? 0 : 2) << rewarded;
    EXPECT_EQ(EmptyParts(), 4);
  }
}

TEST_F(ProgressBarTest, ANewSeasonRebuildsTheBarWithItsNumbers) {
  // The fixture leaves the two labels unset; only this test needs them.
  engine::ui::Element& texts = bar_->progressBarBg->AddChild("texts");
  bar_->currentLevelText = &texts.AddChild("current").AddText();
  bar_->nextLevelText = &texts.AddChild("next").AddText();
  bar_->SetStageCountInSeason(4);
  bar_->SetCompletedLevelCount(3);
  SeasonManager::SetCurrentSeason(2);
  SeasonManager::SetCurrentStage(0);
  SeasonManager::Instance().OnSeasonCompleted.Invoke(2);
  // The expected count is read from SeasonManager, so the test holds whatever length that season
  // has.
  EXPECT_EQ(bar_->StageCountInSeason(), SeasonManager::StageCountInCurrentSeason());
  EXPECT_EQ(FilledParts(), 0);
  EXPECT_EQ(bar_->currentLevelText->GetText(), "2");
  EXPECT_EQ(bar_->nextLevelText->GetText(), "3");
}

TEST_F(ProgressBarTest, TheMarkerPointIsJustRightOfTheLastFilledPart) {
  bar_->SetStageCountInSeason(4);
  Layout();
  const engine::ui::Rect bg = bar_->progressBarBg->LocalRect();
  EXPECT_FLOAT_EQ(bar_->GetCurrentBarPosition().x, bg.x + 11.0f) << "no part filled: the row's left end";
  bar_->SetCompletedLevelCount(2);
  // The filled parts were added after the first layout, so their rectangles must be computed
  // before they are read.
  Layout();
  float lastRight = bar_->filledBarParent->Child(1).LocalRect().XMax();
  // Half of the 22.5 gap puts the marker 11.25 past the last filled part, midway to the next one.
  EXPECT_NEAR(bar_->GetCurrentBarPosition().x, lastRight + 22.5f * 0.5f, 0.01f);
  EXPECT_FLOAT_EQ(bar_->GetCurrentBarPosition().y, bg.Center().y);
}

// Builds three rows, each a slider with a face image, for the player and two opponents.
class LeaderBarTest : public testsupport::SceneTest {
 protected:
  void SetUp() override {
    engine::GameObject& go = Create("leaders");
    go.SetActive(false);
    auto& canvas = go.AddComponent<engine::ui::Canvas>();
    bar_ = &go.AddComponent<LeaderBarManager>();
    // Addresses of the component's own fields, so the loop can assign them. Both arrays keep the
    // same order, which pairs each slider with its face.
    engine::ui::Slider** sliders[] = {&bar_->playerSlider, &bar_->aiSlider1, &bar_->aiSlider2};
    engine::ui::Image** faces[] = {&bar_->playerFaceImage, &bar_->aiFaceImage1, &bar_->aiFaceImage2};
    for (int i = 0; i < 3; ++i) {
      engine::ui::Element& row = canvas.Root().AddChild("slider" + std::to_string(i));
      *sliders[i] = &row.Add<engine::ui::Slider>();
      *faces[i] = &row.AddChild("face").AddImage();
    }
    go.SetActive(true);
    Step();
  }
  LeaderBarManager* bar_ = nullptr;
};

TEST_F(LeaderBarTest, ShowsThePreviewUntilTheRaceFeedsIt) {
  EXPECT_EQ(LeaderBarManager::Instance.Get(), bar_);
  LeaderBar feed;
  // With an unfed LeaderBar the sliders show fixed preview values, here 0.78 and 0.33.
  bar_->Show(feed);  // nothing set up or fed yet
  EXPECT_FLOAT_EQ(bar_->playerSlider->Value(), 0.78f);
  EXPECT_FLOAT_EQ(bar_->aiSlider2->Value(), 0.33f);
  // Two values lie outside 0 to 1 on purpose: 1.4 must show as 1 and -0.2 as 0, while 0.5 passes
  // unchanged.
  feed.UpdatePlayersProgres(1.4f, -0.2f, 0.5f);
  bar_->Show(feed);
  EXPECT_EQ(bar_->playerSlider->Value(), 1.0f) << "clamped";
  EXPECT_EQ(bar_->aiSlider1->Value(), 0.0f) << "clamped";
  EXPECT_EQ(bar_->aiSlider2->Value(), 0.5f);
}

TEST_F(LeaderBarTest, ThirdSliderAndFaceColoursFollowTheField) {
  const engine::Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, white = engine::Color::White();
  struct Case {
    int racers;
    bool third;
    engine::Color ai1, ai2;
  };
  // The race hands white for a racer who is not there; four and more racers show only three.
  LeaderBar feed;
  // The same bar serves every case, so the third slider, hidden for one and two racers, must come
  // back for three.
  for (Case c : {Case{1, false, white, white}, Case{2, false, green, white}, Case{3, true, green, blue},
                 Case{5, true, green, blue}}) {
    // Moves the sliders off zero first; otherwise the check for 0 after SetUp would prove nothing.
    feed.UpdatePlayersProgres(0.3f, 0.2f, 0.1f);
    bar_->Show(feed);
    feed.SetUp(c.racers > 2, red, c.ai1, c.ai2);
    bar_->Show(feed);
    EXPECT_EQ(bar_->aiSlider2->Owner().ActiveSelf(), c.third) << c.racers;
    // The second slider stays visible even with a single racer; only the third depends on the
    // field size.
    EXPECT_TRUE(bar_->aiSlider1->Owner().ActiveSelf()) << c.racers;
    EXPECT_EQ(bar_->playerFaceImage->GetColor(), red);
    EXPECT_EQ(bar_->aiFaceImage1->GetColor(), c.ai1) << c.racers;
    EXPECT_EQ(bar_->aiFaceImage2->GetColor(), c.ai2) << c.racers;
    EXPECT_EQ(bar_->playerSlider->Value(), 0.0f) << "a new race starts every slider at 0";
  }
}

}  // namespace
