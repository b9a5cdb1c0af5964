#pragma once
// The race HUD: the countdown pictures (big and centred, each growing while it shows) that end in
// the race's start, the hint to hold the screen, the score, the player's share of the track as a
// level bar between the current and the next season number, and the leader bar.
//
// Texts change only when their number does, and the level bar only when the score (the player's
// distance) does, so a steady race frame lays nothing out again.

#include <vector>

#include "engine/core/event.h"
#include "engine/routine/routine.h"
#include "engine/ui/sprite.h"
#include "ui/ui_panel_base.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace GameUI {

class GamePlayUi : public UiPanelBase {
 public:
  /// Seconds per countdown picture in a normal race and in the bonus level.
  static constexpr float kStepSeconds = 0.75f;
  static constexpr float kBonusStepSeconds = 0.4f;

  engine::ui::Text* scoreText = nullptr;
  engine::ui::Text* currentLevelText = nullptr;
  engine::ui::Text* nextLevelText = nullptr;
  engine::ui::Image* levelBarImage = nullptr;
  engine::ui::Image* countDownImage = nullptr;
  std::vector<engine::ui::SpritePtr> countDownSprites;
  engine::ui::Element* holdToRunText = nullptr;
  /// Raised when the countdown ends (the panel manager starts the race).
  engine::Event<> onCountDownCompleted;

  /// Finds the HUD's parts in its layout and the countdown pictures in content.
  void Bind();
  void Init() override;
  void Show(bool value) override;
  /// Seconds the whole countdown takes for the current level.
  float CountDownSeconds() const;

 private:
  engine::Routine StartCountDown();
  void RefreshLevelBar();
  void OnTouchBegan();

  engine::RoutineHandle countDown_;
  engine::Subscription levelInitialized_, scoreChanged_, touched_;
};

}  // namespace GameUI
