#pragma once
// The opponent search: before every normal race the screen pretends to look for online players.
// The racers of the coming race stand on the start line; the player is there at once, and each
// opponent appears after a short random wait with its nickname floating above it, while the bar
// fills by one share per racer and the title gains a dot. 0.8 s after the last racer the
// completion action runs (the race HUD follows).

#include <functional>
#include <string>
#include <vector>

#include "engine/routine/routine.h"
#include "ui/ui_panel_base.h"

namespace engine::ui {
class Text;
}

namespace GameUI {

class SearchingUi : public UiPanelBase {
 public:
  /// Random waits of a racer's bar step and of its appearance, and the wait after the last one.
  static constexpr float kMinWait = 0.5f, kMaxWait = 0.8f, kFinalWait = 0.8f;
  /// Height above a racer's feet at which its nickname floats (metres).
  static constexpr float kNameHeight = 2.0f;

  engine::ui::Text* searchingText = nullptr;
  engine::ui::Text* tipText = nullptr;
  engine::ui::Element* loadingBar = nullptr;
  /// One floating nickname per racer slot; slot 0 is the player.
  std::vector<engine::ui::Text*> players;

  /// Finds the panel's parts in its layout.
  void Bind();
  void Init() override;
  void Show(bool value) override;
  /// The action run when the search ends; replaces any earlier one.
  void StartSearching(std::function<void()> onSearchCompleted) { _searchCompletedAction = std::move(onSearchCompleted); }
  /// How many racers have been shown so far in this search.
  int ShownRacers() const { return shown_; }
  void LateUpdate() override;

 private:
  engine::Routine SearchPlayers();
  engine::Routine Wait(float seconds);
  bool Covered() const;
  float SearchTime() const;
  void SetBarWidth(float width);
  void PlaceNames();

  engine::Vec2 _loadingBarSizeDelta{0, 0};
  std::vector<std::string> _tips;
  std::function<void()> _searchCompletedAction;
  engine::RoutineHandle search_;
  std::string title_;
  int shown_ = 0;
  bool showing_ = false;
};

}  // namespace GameUI
