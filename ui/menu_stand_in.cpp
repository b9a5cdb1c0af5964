/*
 * Steps through menu, search, race and result with a phase and a clock that restarts when a
 * search, a race or a result begins. Events from the race and season managers move it to Searching
 * and Result, Update starts the race when the search time is up, and OnTap acts only in Menu and
 * Result.
 */
#include "ui/menu_stand_in.h"

#include "ads/ad_overlay.h"
#include "core/game_manager.h"
#include "core/game_finish_state.h"
#include "core/season_manager.h"
#include "engine/core/log.h"
#include "engine/time/time.h"
#include "race/actor_controller_base.h"
#include "race/game_play_manager.h"
#include "race/touch_manager.h"

namespace GameUI {
// The touch manager is looked up only here, so it must exist before this runs or taps are not
// received.
void MenuStandIn::Start() {
  if (ToolScripts::TouchManager* touch = ToolScripts::TouchManager::Instance.Get())
    tap_ = touch->onTouchBegan.Subscribe([this](const ToolScripts::TouchInput&) { OnTap(); });
  result_ = SeasonManager::Instance().OnGameFinishProcessed.Subscribe([this](LevelPtr, int) {
    phase_ = Phase::Result;
    phaseTime_ = 0.0f;
  });
}

void MenuStandIn::Update() {
  GamePlayManager* race = GamePlayManager::Instance.Get();
  if (!race) return;
  // The race manager may not exist at Start, so the subscription is tried each frame until it is
  // active.
  if (!searching_.Active())
    searching_ = race->onSearchingStarted.Subscribe([this] {
      phase_ = Phase::Searching;
      phaseTime_ = 0.0f;
    });
  // The search and countdown wait while an advert covers the screen.
  if (AdOverlay* ad = AdOverlay::Instance.Get(); ad && ad->Showing()) return;
  // Time stands still during an advert in the result phase too, so kResultDelay counts only frames
  // without one.
  phaseTime_ += engine::Time::DeltaTime();
  if (phase_ == Phase::Searching && phaseTime_ >= kSearchAndCountdown) BeginRace();
}

void MenuStandIn::OnTap() {
  GamePlayManager* race = GamePlayManager::Instance.Get();
  GameManager* game = GameManager::Instance.Get();
  if (!race || !game) return;
  if (phase_ == Phase::Menu && race->IsLevelInitialized() && !race->isGameStarted) {
    if (SeasonManager::Instance().ShouldGoBonusLevel() && !bonusNoticeShown_) {
      engine::Log::Warning("The bonus level is not playable yet: going on with the next race");
      bonusNoticeShown_ = true;
    }
    // The phase is not changed here; the onSearchingStarted handler does that.
    race->StartSearching(false);
  } else if (phase_ == Phase::Result && phaseTime_ >= kResultDelay && !resultTaken_) {
    // Further taps on the same result are ignored; BeginRace clears the flag for the next one.
    resultTaken_ = true;
    UserActionOnFinish choice = NaturalChoice(SeasonManager::Instance().GameFinishState);
    // The next level and another try start their search by themselves; a completed season goes
    // back to the main menu.
    if (choice == UserActionOnFinish::CompleteSeason) phase_ = Phase::Menu;
    // Comes after the phase is set, so that a phase change triggered by this call is not
    // overwritten.
    game->SetUserActionOnFinish(choice);
  }
}

// Needs a race manager; Update has tested for it just before the call.
void MenuStandIn::BeginRace() {
  GamePlayManager* race = GamePlayManager::Instance.Get();
  // The search screen would have shown the opponents joining one by one.
  for (const auto& ref : race->GetActiveActors())
    if (ActorControllerBase* racer = ref.Get()) racer->SetVisible(true);
  race->StartGame();
  phase_ = Phase::Racing;
  phaseTime_ = 0.0f;
  resultTaken_ = false;
}

}  // namespace GameUI
