#pragma once
// Lets a person play in the window before the panels exist: a tap on the main menu starts the
// search (whose screen is a short wait here), the countdown ends in the race start, the held
// finger runs the player's racer, and after a race a tap takes the natural choice: the next level
// after a won stage, the completed season after a won season, another try after a loss.
// The panel manager replaces it; until then a bonus level that comes due is skipped with a notice.

#include "engine/core/event.h"
#include "engine/scene/component.h"

namespace GameUI {

class MenuStandIn : public engine::Component {
 public:
  /// Seconds of the search screen and countdown, and before a result can be tapped away.
  static constexpr float kSearchAndCountdown = 2.0f;
  static constexpr float kResultDelay = 1.0f;

  void Start() override;
  void Update() override;

 private:
  enum class Phase { Menu, Searching, Racing, Result };

  void OnTap();
  void BeginRace();

  Phase phase_ = Phase::Menu;
  float phaseTime_ = 0.0f;
  bool bonusNoticeShown_ = false;
  bool resultTaken_ = false;
  engine::Subscription tap_, searching_, result_;
};

}  // namespace GameUI
