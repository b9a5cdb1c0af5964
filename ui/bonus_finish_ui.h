#pragma once
// The bonus level's result: racers brought to the finish times the gold per racer, an offer to
// race the bonus level again after a rewarded video (shown only while one is loaded), and the
// way out. A video closed before its reward still leads to the bonus level again, uncounted.

#include "engine/core/event.h"
#include "ui/ui_panel_base.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace GameUI {

class BonusFinishUi : public UiPanelBase {
 public:
  engine::ui::Text* goldCountText = nullptr;
  engine::ui::Button* raceAgainButton = nullptr;
  engine::ui::Button* exitButton = nullptr;
  engine::ui::Text* actorCountText = nullptr;
  engine::ui::Text* goldPerActorText = nullptr;

  void Bind();
  void Init() override;
  /// Fills the panel for `actorCount` racers reached (the gold itself is already credited).
  void SetupPanel(int actorCount);
  void RaceAgainRVSuccess();
  void RaceAgainRVFail();

 private:
  void OnRaceAgain();
  engine::Subscription rewarded_, closed_;
};

}  // namespace GameUI
