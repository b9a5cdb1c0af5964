#pragma once
// The result of a race: the placings, the gold the place earned and the season progress bar; once
// the bar's fill animation has ended, the marker moves to the player's place on the bar and exactly
// the buttons the outcome allows appear: the next level after a won stage, the completed season
// (the exit button then completes it too), and after a loss a plain retry on a season's first
// stage or where seasons are not rewarded, a retry with a video only while one is ready, or only
// the way out. Every choice goes to GameManager::SetUserActionOnFinish.

#include "core/level.h"
#include "engine/routine/routine.h"
#include "ui/leaderboard_panel.h"
#include "ui/ui_panel_base.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace GameUI {

class ProgressBarScript;

class LevelCompletedUi : public UiPanelBase {
 public:
  ProgressBarScript* progressBarScript = nullptr;
  engine::ui::Button* tryAgainButton = nullptr;
  engine::ui::Button* tryAgainWithVideoButton = nullptr;
  engine::ui::Button* nextLevelButton = nullptr;
  engine::ui::Button* exitButton = nullptr;
  engine::ui::Button* completeSeasonButton = nullptr;
  engine::ui::Element* triangle = nullptr;
  LeaderboardPanel leaderboardPanel;
  engine::ui::Element* earnedGoldPanel = nullptr;
  engine::ui::Text* earnedGoldText = nullptr;
  engine::ui::Text* titleText = nullptr;

  /// Finds the panel's parts in its layout (the progress bar is set by whoever builds it).
  void Bind();
  void Init() override;
  /// Fills the panel for the player's `rank`; the buttons follow once the bar has filled.
  void UpdateFinishUi(LevelPtr level, int rank);
  void UpdateProcessButton();
  /// Whether the outcome's buttons are on screen yet.
  bool ButtonsShown() const { return buttonsShown_; }

 private:
  engine::Routine WaitForBar();
  engine::Routine DrawStrikes();
  engine::RoutineHandle wait_, strikes_;
  bool buttonsShown_ = false;
};

}  // namespace GameUI
