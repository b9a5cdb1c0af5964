/*
 * Draws the season's progress as two rows of parts, an empty one per stage and a filled one per
 * won stage on top of that count. Game and season events lead either to a full rebuild from
 * SeasonManager's numbers or, for a won stage, to a rebuild with the newest part filling in a
 * routine. The stage count must be set before parts are made, because it determines their width
 * and gap. While fillAnimRunning_ is set, the result screen holds back its buttons.
 */
#include "ui/progress_bar_script.h"

#include <cmath>
#include <fmt/format.h>

#include "core/firebase_controller.h"
#include "core/game_manager.h"
#include "core/season_manager.h"
#include "engine/core/log.h"
#include "engine/time/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/element.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"

namespace GameUI {
namespace {

engine::ui::LayoutGroup* RowLayout(engine::ui::Element* parent) {
  if (!parent) return nullptr;
  if (auto* layout = parent->Get<engine::ui::LayoutGroup>()) return layout;
  return &parent->Add<engine::ui::LayoutGroup>(engine::ui::LayoutAxis::Horizontal);
}

void SetNumber(engine::ui::Text* text, int value) {
  if (!text) return;
  // Sixteen characters hold any 32-bit int, the longest being 11 with its sign. The text is not
  // null-terminated, so its length is passed along.
  char buffer[16];
  auto end = fmt::format_to_n(buffer, sizeof buffer, "{}", value).out;
  text->SetText(std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

}  // namespace

void ProgressBarScript::Awake() {
  // A bar built without its rows still counts and animates its parts, off any canvas.
  if (!filledBarParent || !emptyBarParent) {
    engine::Log::Warning("ProgressBarScript on \"{}\": no bar rows; the bar is not drawn", Owner().Name());
    // detached_ owns the substitute rows. After Awake both parents are set, and the methods that
    // add or clear parts rely on that without testing.
    detached_ = std::make_unique<engine::ui::Element>(nullptr, nullptr, "ProgressBar");
    if (!filledBarParent) filledBarParent = &detached_->AddChild("filled");
    if (!emptyBarParent) emptyBarParent = &detached_->AddChild("empty");
  }
  _filledProgressBarLayout = RowLayout(filledBarParent);
  _emptyProgressBarLayout = RowLayout(emptyBarParent);
}

void ProgressBarScript::Start() {
  // Must be read before the first stage count arrives, as part widths and gaps are shares of it.
  if (progressBarBg) _totalBarWidth = progressBarBg->Transform().sizeDelta.x;
  loaded_ = GameManager::OnGameInitialized.Subscribe([this] { OnGameLoaded(); });
  SeasonManager& seasons = SeasonManager::Instance();
  seasonCompleted_ = seasons.OnSeasonCompleted.Subscribe([this](int s) { OnSeasonCompleted(s); });
  stageCompleted_ = seasons.OnStageCompleted.Subscribe([this](int s) { OnStageCompleted(s); });
  seasonFailed_ = seasons.OnSeasonFailed.Subscribe([this](int s) { OnSeasonFailed(s); });
}

void ProgressBarScript::OnGameLoaded() {
  // The stage count goes first: it sets the part width that SetCompletedLevelCount then uses for
  // the filled parts.
  SetStageCountInSeason(SeasonManager::StageCountInCurrentSeason());
  SetCompletedLevelCount(SeasonManager::CurrentStage());
  UpdateSeasonTexts();
}

void ProgressBarScript::OnSeasonCompleted(int) { OnGameLoaded(); }
void ProgressBarScript::OnStageCompleted(int) { IncreaseCompletedStageCount(); }

void ProgressBarScript::OnSeasonFailed(int) {
  // With rewarded seasons a failed race loses the season's won stages; otherwise they stay.
  if (FirebaseController::SeasonRewardedStatus) ClearAllBars();
}

void ProgressBarScript::SetStageCountInSeason(int value) {
  if (value == _stageCountInSeason) return;
  if (value <= 0) {
    _stageCountInSeason = 0;
    ClearAllBars();
    return;
  }
  const float w = _totalBarWidth, n = static_cast<float>(value);
  // For n = 5 and w = 800 a part is 0.875 * 160 = 140 wide and a gap 0.15 * 160 = 24, so the row
  // takes 5 * 140 + 4 * 24 = 796.
  _barWidth = (0.75f + 0.025f * n) * w / n;
  _gapBetweenBars = 0.15f * w / n;
  // Stored before the next calls, since ApplyPadding and ClearAllBars both read it.
  _stageCountInSeason = value;
  ApplyPadding();
  // Counted before the clearing, which removes the filled parts; they are then made again at the
  // new width.
  int filled = FilledPartCount();
  ClearAllBars();
  for (int i = 0; i < filled; ++i) CreateNewBarPart(true).SetFillAmount(1.0f);
}

void ProgressBarScript::ApplyPadding() {
  const float n = static_cast<float>(_stageCountInSeason);
  // Centres n parts and n - 1 gaps in the background's width.
  float left = std::trunc((_gapBetweenBars + _totalBarWidth - n * (_barWidth + _gapBetweenBars)) / 2.0f);
  for (engine::ui::LayoutGroup* layout : {_filledProgressBarLayout, _emptyProgressBarLayout}) {
    if (!layout) continue;
    layout->padding = {left, 0, 0, 0};
    layout->spacing = _gapBetweenBars;
    layout->childAlignment = engine::ui::TextAnchor::MiddleLeft;
    layout->Changed();
  }
}

// Leaves no filled parts and one empty part per stage. Pointers and references to earlier parts
// must not be used after it.
void ProgressBarScript::ClearAllBars() {
  fillAnimRunning_ = false;
  // The routine holds a pointer to a part that is about to be removed, so it has to stop first.
  StopRoutine(fillRoutine_);
  filledBarParent->RemoveAllChildren();
  emptyBarParent->RemoveAllChildren();
  _activeBars.clear();
  _activeEmptyBars.clear();
  for (int i = 0; i < _stageCountInSeason; ++i) CreateNewBarPart(false).SetFillAmount(1.0f);
  _activeEmptyBars.clear();
  UpdateSeasonTexts();
}

void ProgressBarScript::SetCompletedLevelCount(int value) {
  fillAnimRunning_ = false;
  _completedLevelCount = value;
  ClearAllBars();
  for (int i = 0; i < value; ++i) CreateNewBarPart(true).SetFillAmount(1.0f);
}

void ProgressBarScript::UpdateSeasonTexts() {
  int season = SeasonManager::CurrentSeason();
  SetNumber(currentLevelText, season);
  SetNumber(nextLevelText, season + 1);
}

void ProgressBarScript::CheckForStageAndSeasonData() {
  ClearAllBars();
  for (int i = 0; i < SeasonManager::CurrentStage(); ++i) CreateNewBarPart(true).SetFillAmount(1.0f);
  UpdateSeasonTexts();
  _checkForStageAndSeasonAfterAnim = false;
}

// Expects SeasonManager to have counted the won stage already: at stage 3, two parts are drawn
// full and the third fills from 0. At stage 0 nothing is cleared and the new part joins those
// present.
void ProgressBarScript::IncreaseCompletedStageCount() {
  int stage = SeasonManager::CurrentStage();
  if (stage >= 1) {
    ClearAllBars();
    for (int i = 0; i < stage - 1; ++i) CreateNewBarPart(true).SetFillAmount(1.0f);
  }
  engine::ui::Image& part = CreateNewBarPart(true);
  part.SetFillAmount(0.0f);
  // Set after ClearAllBars, which resets it, and before the routine starts, which fills the part
  // only while it is set.
  fillAnimRunning_ = true;
  // Needed for stage 0, where ClearAllBars has not stopped an earlier fill.
  StopRoutine(fillRoutine_);
  fillRoutine_ = StartRoutine(FillAnimation(&part));
}

engine::Routine ProgressBarScript::FillAnimation(engine::ui::Image* part) {
  // barFillSpeed is in parts per second: 2 gives 0.5 s. At zero or below the loop is skipped and
  // the part goes straight to its end value.
  const float duration = barFillSpeed > 0 ? 1.0f / barFillSpeed : 0.0f;
  for (float elapsed = 0; elapsed < duration; elapsed += engine::Time::DeltaTime()) {
    // A clearing in between (which also stops this routine) leaves the part as it is.
    if (fillAnimRunning_) part->SetFillAmount(fillBarAnimationCurve.Evaluate(barFillSpeed * elapsed));
    co_await engine::NextFrame();
  }
  // The loop ends before evaluating the curve at 1, so the end value is set here.
  if (fillAnimRunning_) part->SetFillAmount(fillBarAnimationCurve.Evaluate(1.0f));
  // Cleared before the event, so that listeners who ask find the animation finished.
  fillAnimRunning_ = false;
  onFillAnimCompleted.Invoke();
  if (_checkForStageAndSeasonAfterAnim) CheckForStageAndSeasonData();
}

engine::ui::Image& ProgressBarScript::CreateNewBarPart(bool filledBar) {
  engine::ui::Element* parent = filledBar ? filledBarParent : emptyBarParent;
  std::vector<engine::ui::Image*>& list = filledBar ? _activeBars : _activeEmptyBars;
  engine::ui::Element& e = parent->AddChild(fmt::format("ProgressBarPart{}", _activeBars.size()));
  engine::ui::Image& image = e.AddImage();
  image.SetSprite(progressBarPartSprite);
  image.SetType(engine::ui::ImageType::Filled);
  image.SetFillMethod(engine::ui::FillMethod::Horizontal);
  image.SetFillOrigin(engine::ui::FillOrigin::Left);
  image.SetColor(filledBar ? kFilledColor : kEmptyColor);
  // The pivot is the middle of the right edge, so the part's position refers to that edge.
  e.SetPivot({1.0f, 0.5f});
  float height = progressBarPartSprite ? progressBarPartSprite->size.y : 40.0f;
  e.SetSizeDelta({_barWidth, height});
  list.push_back(&image);
  return image;
}

engine::Vec2 ProgressBarScript::GetCurrentBarPosition() {
  if (!progressBarBg) return {0, 0};
  // Parts made this frame have no rectangle until the canvas lays them out.
  if (engine::ui::Canvas* canvas = progressBarBg->GetCanvas()) canvas->UpdateLayout();
  // Read after the layout update above, so that it holds the current rectangle.
  const engine::ui::Rect& bg = progressBarBg->LocalRect();
  float left = _emptyProgressBarLayout ? _emptyProgressBarLayout->padding.left : 0.0f;
  float y = bg.Center().y;
  int filled = FilledPartCount();
  // With nothing filled, the marker stands at the left edge of the first part.
  if (filled == 0) return {bg.x + left, y};
  // The right edge of the last filled part, half a gap on.
  float right = bg.x + left + static_cast<float>(filled) * _barWidth + static_cast<float>(filled - 1) * _gapBetweenBars;
  // With bg.x -400, padding 2, parts of 140, gaps of 24 and two filled, the edge is at -400 + 2 +
  // 280 + 24 = -94 and the result is -82, the middle of the next gap.
  return {right + _gapBetweenBars * 0.5f, y};
}

}  // namespace GameUI
