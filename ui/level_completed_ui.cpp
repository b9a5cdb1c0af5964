/*
 * Runs the result screen in two steps. UpdateFinishUi fills the placings, title and gold at once,
 * hides the outcome's buttons and starts two routines: one draws the strike-through of the last
 * row, the other waits for the season bar and then calls UpdateProcessButton, which shows the
 * buttons and places the marker. Bind has to find the parts before Init connects the buttons,
 * since Init skips a button that is still null. The outcome is read from SeasonManager in both
 * steps, so it must be settled before UpdateFinishUi is called.
 */
#include "ui/level_completed_ui.h"

#include <fmt/format.h>

#include "ads/game_ads.h"
#include "core/firebase_controller.h"
#include "core/game_finish_state.h"
#include "core/game_manager.h"
#include "core/season_manager.h"
#include "engine/time/time.h"
#include "engine/ui/button.h"
#include "engine/ui/element.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "race/game_play_manager.h"
#include "ui/progress_bar_script.h"

namespace GameUI {
namespace {

// Bind looks up exactly this many rows, board/row0 to board/row7, so the layout has to provide
// them; placings past the eighth have no row.
constexpr int kRows = 8;

engine::ui::Button* ButtonAt(engine::ui::Element& e) {
  if (auto* b = e.Get<engine::ui::Button>()) return b;
  return &e.Add<engine::ui::Button>();
}

// Replaces whatever the button did before, so it can be called again for each result without one
// press firing several actions. The game manager is looked up at the press, not here.
void Bind(engine::ui::Button* button, UserActionOnFinish action) {
  if (!button) return;
  button->onClick.RemoveAllListeners();
  button->onClick.AddListener([action] {
    if (GameManager* game = GameManager::Instance.Get()) game->SetUserActionOnFinish(action);
  });
}

void SetShown(engine::ui::Button* button, bool shown) {
  if (button) button->Owner().SetActive(shown);
}

const char* Title(GameFinishState state) {
  switch (state) {
    case GameFinishState::SeasonCompleted: return "Season complete!";
    case GameFinishState::LevelCompleted: return "Stage won!";
    case GameFinishState::Failed: return "The last one is eliminated";
  }
  // Reached only by a value outside the enumerators; the switch has no default, which lets the
  // compiler warn when a new state lacks a title.
  return "";
}

}  // namespace

void LevelCompletedUi::Bind() {
  titleText = Part("top/title").GetText();
  tryAgainButton = ButtonAt(Part("buttons/tryAgain"));
  tryAgainWithVideoButton = ButtonAt(Part("buttons/tryAgainVideo"));
  nextLevelButton = ButtonAt(Part("buttons/next"));
  completeSeasonButton = ButtonAt(Part("buttons/completeSeason"));
  exitButton = ButtonAt(Part("buttons/exit"));
  triangle = &Part("season/triangle");
  earnedGoldPanel = &Part("gold");
  earnedGoldText = Part("gold/text").GetText();
  engine::ui::Element& board = Part("board");
  leaderboardPanel.leaderBoard = &board;
  leaderboardPanel.leaderBoardLayout = board.Get<engine::ui::LayoutGroup>();
  // Emptied first so that binding again does not append a second set of rows.
  leaderboardPanel.leaderBoardItems.clear();
  for (int i = 0; i < kRows; ++i) {
    std::string row = fmt::format("board/row{}", i);
    LeaderboardItem item;
    item.row = &Part(row);
    item._bgImage = item.row->GetImage();
    item.rankText = Part(row + "/rank").GetText();
    item.playerNameText = Part(row + "/name").GetText();
    item.crownImage = &Part(row + "/crown");
    item.skullImage = &Part(row + "/skull");
    item.strikeThrough = Part(row + "/strike").GetImage();
    leaderboardPanel.leaderBoardItems.push_back(item);
  }
}

void LevelCompletedUi::Init() {
  // The GameUI:: prefix is needed: inside the class, the member Bind() hides the free function of
  // the same name.
  GameUI::Bind(nextLevelButton, UserActionOnFinish::NextLevel);
  // The video for a retry is asked for by the game manager, not by the button.
  GameUI::Bind(tryAgainButton, UserActionOnFinish::TryAgain);
  // Both retry buttons send the same action; they differ only in when UpdateProcessButton shows
  // them.
  GameUI::Bind(tryAgainWithVideoButton, UserActionOnFinish::TryAgain);
  GameUI::Bind(exitButton, UserActionOnFinish::Exit);
  GameUI::Bind(completeSeasonButton, UserActionOnFinish::CompleteSeason);
}

void LevelCompletedUi::UpdateFinishUi(LevelPtr, int rank) {
  // Has to come before DrawStrikes starts, because it sets the pending strike that the routine
  // looks for; with none pending the routine ends at once.
  leaderboardPanel.LevelFinished();
  if (titleText) titleText->SetText(Title(SeasonManager::Instance().GameFinishState));
  buttonsShown_ = false;
  for (engine::ui::Button* b : {tryAgainButton, tryAgainWithVideoButton, completeSeasonButton, nextLevelButton})
    SetShown(b, false);
  SetShown(exitButton, true);
  if (triangle) triangle->SetActive(false);
  GamePlayManager* race = GamePlayManager::Instance.Get();
  int gold = GameManager::GetEarnedGoldCountForRank(rank, race ? race->GetActivePlayerCount() : 0);
  if (earnedGoldText) earnedGoldText->SetText(fmt::format("{}", gold));
  // Placings pay gold only while the bonus level is switched off.
  if (earnedGoldPanel) earnedGoldPanel->SetActive(gold > 0 && !FirebaseController::BonusLevelOn);
  // Routines left from an earlier result are stopped, or they could show the buttons too early and
  // draw the strike twice.
  StopRoutine(wait_);
  StopRoutine(strikes_);
  wait_ = StartRoutine(WaitForBar());
  strikes_ = StartRoutine(DrawStrikes());
}

engine::Routine LevelCompletedUi::WaitForBar() {
  // Waits one frame before the first test, which gives the bar a chance to start its animation.
  // Without a progress bar the buttons follow after that single frame.
  do {
    co_await engine::NextFrame();
  } while (progressBarScript && progressBarScript->FillAnimRunning());
  UpdateProcessButton();
}

engine::Routine LevelCompletedUi::DrawStrikes() {
  // Pending rows share one clock. The step at or past 0.5 s clears a row's pending mark, and the
  // pass one frame later finds nothing to draw and ends the routine.
  for (float elapsed = 0;; elapsed += engine::Time::DeltaTime()) {
    bool pending = false;
    for (LeaderboardItem& item : leaderboardPanel.leaderBoardItems)
      if (item.StrikePending()) {
        item.DrawStrikeThrough(elapsed);
        pending = true;
      }
    if (!pending) co_return;
    co_await engine::NextFrame();
  }
}

void LevelCompletedUi::UpdateProcessButton() {
  if (triangle) triangle->SetActive(true);
  // Undoes the season-completing action an earlier result may have put on the exit button; the
  // SeasonCompleted case sets it again.
  GameUI::Bind(exitButton, UserActionOnFinish::Exit);
  switch (SeasonManager::Instance().GameFinishState) {
    case GameFinishState::SeasonCompleted:
      SetShown(completeSeasonButton, true);
      GameUI::Bind(exitButton, UserActionOnFinish::CompleteSeason);  // both complete the season
      break;
    case GameFinishState::LevelCompleted: SetShown(nextLevelButton, true); break;
    case GameFinishState::Failed: {
      // The video retry is offered exactly when the game manager can show the video it asks for
      // (a rewarded video loaded on one of the networks); otherwise the press would do nothing.
      const int stage = SeasonManager::CurrentStage();
      // On stage 2 with rewarded seasons and no video loaded, neither retry button appears and the
      // exit button is the only choice.
      GameAds* ads = GameAds::Instance.Get();
      if (stage == 0 || !FirebaseController::SeasonRewardedStatus)
        SetShown(tryAgainButton, true);
      else if (stage > 0 && ads && ads->GetReloadedRewarded())
        SetShown(tryAgainWithVideoButton, true);
      break;
    }
  }
  if (triangle && progressBarScript) {
    // Asked for before the parent's rectangle is read, because this call makes the bar's canvas
    // update its layout.
    engine::Vec2 at = progressBarScript->GetCurrentBarPosition();
    // The marker's parent shares the bar's space: move it to the point, keeping its height.
    engine::ui::Element* parent = triangle->Parent();
    float left = parent ? parent->LocalRect().x : 0.0f;
    float width = parent ? parent->LocalRect().width : 0.0f;
    const engine::ui::RectTransform& r = triangle->Transform();
    // Turns a point in the parent's space into an offset from the marker's anchor. With left -400,
    // width 800, anchor 0.5 and at.x 100, the result is 100 + 400 - 400 = 100; with anchor 0 it
    // would be 500.
    triangle->SetAnchoredPosition({at.x - left - r.anchorMin.x * width, r.anchoredPosition.y});
  }
  buttonsShown_ = true;
}

}  // namespace GameUI
