#pragma once
// Plays the game as a player would, for headless runs and for watching in the window: it taps
// the main menu's tap area (after accepting the terms) through the scripted input at its place on
// the screen, holds the finger down to run (tapping again at swings) once the countdown started the
// race, and on each result presses the result screen's button for the natural choice: the next
// level after a won stage, the completed season after a won season, another try after a loss
// (with a rewarded video where the rules ask for one, and its exit button when none is loaded).
// A due bonus level is played through (drivers/bonus_player.h) and left for the menu. Adverts in
// front are watched to their end. It stops after a number of completed seasons, or when a race
// or a bonus level does not end.
//
// With a trace sink it writes one JSON line per race and per season change (docs/trace.md).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_finish_state.h"
#include "core/level.h"
#include "engine/core/event.h"
#include "drivers/bonus_player.h"
#include "drivers/move_trace.h"
#include "drivers/swing_tapper.h"
#include "engine/scene/component.h"
#include "ui/ui_panel_type.h"

namespace engine {
class ScriptedInput;
}
namespace engine::ui {
class Element;
}

struct AutoplayOptions {
  /// Completed seasons after which the run ends.
  int seasons = 1;
  /// Races after which the run gives up when its seasons are not done (a player who keeps losing
  /// one level); 0 = kRacesPerSeason for each season asked for.
  int maxRaces = 0;
  /// Receives the trace lines; empty = no trace.
  std::function<void(std::string_view)> trace;
  /// The player model: the chance that the player hesitates once in a race, and the share of
  /// swing attempts it mistimes.
  float hesitationChance = 0.4f;
  float swingMistakeChance = 0.3f;
  /// Called once when the run ends, with whether it completed its seasons.
  std::function<void(bool completed, const std::string& reason)> onFinished;
};

/// Takes `--autoplay` and `--seasons N` out of `args`; errors go to `errors`.
struct AutoplayArgs {
  bool enabled = false;
  int seasons = 1;
  int maxRaces = 0;
};
AutoplayArgs ExtractAutoplayArgs(std::vector<std::string>& args, std::vector<std::string>& errors);
std::string AutoplayUsage();

class RaceAutoplay : public engine::Component {
 public:
  explicit RaceAutoplay(AutoplayOptions options) : options_(std::move(options)) {}

  /// Seconds of game time a race may take before the run gives up on it.
  static constexpr float kRaceTimeout = 600.0f;
  /// Races a season may take before the run gives up: a season is at most two won races, so
  /// this allows dozens of losses in every season.
  static constexpr int kRacesPerSeason = 50;
  /// Seconds spent reading a result screen before pressing its button.
  static constexpr float kResultScreen = 1.0f;
  /// Seconds spent on the bonus result: the gold, and the survivors dancing behind it.
  static constexpr float kBonusResultScreen = 3.0f;
  /// How long the player hesitates, when it does (seconds; the chance is in the options).
  static constexpr float kMinHesitation = 0.5f;
  static constexpr float kMaxHesitation = 2.0f;
  /// Seconds between taps while the player stands at a swing.

  int CompletedSeasons() const { return completedSeasons_; }
  int RacesPlayed() const { return races_; }
  bool Finished() const { return finished_; }

  void Start() override;
  void Update() override;

 private:
  enum class Phase { WaitingForMenu, Searching, Racing, BonusLoading, Bonus, Result, Done };

  void TapMainMenu();
  /// Taps `control` through the scripted input at a point where a press reaches it.
  void PressAt(const engine::ui::Element& control);
  /// The result screen's exit button for Exit, its button for the natural choice otherwise.
  void PressResultButton(UserActionOnFinish pick);
  bool ResultButtonsShown() const;
  void EmitResultButtons();
  void OnPanelShown(GameUI::UiPanelType panel);
  void BeginRace();
  void HoldFinger();
  /// Puts the finger down or lifts it (nothing when it already is).
  void Touch(bool down);
  void OnResult(LevelPtr level, int rank);
  void BeginBonus();
  void OnBonusResult(int survivors);
  /// While an advert is in front nothing else happens; it is watched to its end, then closed.
  bool WatchAdvert();
  /// The natural choice, as the result screen offers it (a video retry only with a video).
  UserActionOnFinish ResultChoice(GameFinishState state);
  void OnVideoClosedWithoutReward();
  void OnSeasonCompleted(int season);
  void Finish(bool completed, const std::string& reason);
  void Emit(std::string_view event, std::string fields);

  AutoplayOptions options_;
  Phase phase_ = Phase::WaitingForMenu;
  float phaseTime_ = 0.0f;
  bool fingerDown_ = false;
  SwingTapper swingTapper_{options_.swingMistakeChance};
  MoveTrace moves_{[this](std::string_view event, const std::string& fields) { Emit(event, fields); }};
  float hesitation_ = 0.0f;
  float hesitationLeft_ = -1.0f;
  bool finished_ = false;
  int completedSeasons_ = 0;
  int races_ = 0;
  int goldBefore_ = 0;
  int aiPowerBefore_ = 0;
  int levelIdOfSeason_ = -1;
  BonusPlayer bonusPlayer_;
  int bonusLevels_ = 0;
  engine::Subscription searching_, result_, season_, videoClosed_, panel_, bonusLoad_, bonusDone_;
  engine::ScriptedInput* script_ = nullptr;
};
