/*
 * Shows what the bonus level earned and passes the player's choice to the GameManager. Bind must
 * come before Init, which uses the buttons it finds; SetupPanel then fills in the numbers for each
 * result. Racing again goes through a rewarded video, whose reward and close events lead back into
 * the panel.
 */
#include "ui/bonus_finish_ui.h"

#include <fmt/format.h>

#include "ads/game_ads.h"
#include "core/firebase_controller.h"
#include "core/game_manager.h"
#include "core/persisted_keys.h"
#include "engine/ui/button.h"
#include "engine/ui/element.h"
#include "engine/ui/text.h"
#include "online/backend_manager.h"

namespace GameUI {
namespace {

// A layout part without a Button gets one, so the result is never null and Init can use it
// unchecked.
engine::ui::Button* ButtonAt(engine::ui::Element& e) {
  if (auto* b = e.Get<engine::ui::Button>()) return b;
  return &e.Add<engine::ui::Button>();
}

bool RewardedLoaded() {
  GameAds* ads = GameAds::Instance.Get();
  return ads && ads->GetReloadedRewarded();
}

void Choose(UserActionOnFinish action) {
  if (GameManager* game = GameManager::Instance.Get()) game->SetUserActionOnFinish(action);
}

}  // namespace

void BonusFinishUi::Bind() {
  goldCountText = Part("gold/text").GetText();
  actorCountText = Part("racers/text").GetText();
  goldPerActorText = Part("perRacer").GetText();
  raceAgainButton = ButtonAt(Part("buttons/raceAgain"));
  exitButton = ButtonAt(Part("buttons/exit"));
}

void BonusFinishUi::Init() {
  // Old listeners go first, so a second Init doesn't make one press act twice.
  raceAgainButton->onClick.RemoveAllListeners();
  raceAgainButton->onClick.AddListener([this] { OnRaceAgain(); });
  exitButton->onClick.RemoveAllListeners();
  exitButton->onClick.AddListener([] { Choose(UserActionOnFinish::Exit); });
}

void BonusFinishUi::OnRaceAgain() {
  GameAds* ads = GameAds::Instance.Get();
  if (!ads || !ads->GetReloadedRewarded()) return;  // a press while none is loaded does nothing
  // The panel listens only from this press until the first of the two events, so videos shown
  // elsewhere before it don't trigger a replay here.
  rewarded_ = GameAds::OnWatchVideoGiftEvent.Subscribe([this] { RaceAgainRVSuccess(); });
  closed_ = GameAds::OnWatchVideoGiftCloseEvent.Subscribe([this] { RaceAgainRVFail(); });
  ads->_type = 1;  // a reward is owed
  ads->ShowRewardedVideo();
}

void BonusFinishUi::SetupPanel(int actorCount) {
  const int perActor = FirebaseController::BonusLevelGoldPerActor;
  if (goldPerActorText) goldPerActorText->SetText(fmt::format("= {}", perActor));
  // With 5 gold per racer, 12 racers show 60.
  if (goldCountText) goldCountText->SetText(fmt::format("{}", actorCount * perActor));
  if (actorCountText) actorCountText->SetText(fmt::format("{}", actorCount));
  // The offer is decided once, when the panel is filled; OnRaceAgain checks again because the
  // video may be gone by the time of the press.
  if (raceAgainButton) raceAgainButton->Owner().SetActive(RewardedLoaded());
}

void BonusFinishUi::RaceAgainRVSuccess() {
  Choose(UserActionOnFinish::PlayBonusAgain);
  // Dropping both subscriptions keeps the close event that follows a reward from reaching
  // RaceAgainRVFail as well.
  rewarded_ = {};
  closed_ = {};
  const int watched = persisted::RaceAgainRVTime.Read() + 1;
  persisted::RaceAgainRVTime.Write(watched);
  if (BackendManager* backend = BackendManager::instance.Get()) backend->SavePlayerData("RaceAgainRV", watched);
}

void BonusFinishUi::RaceAgainRVFail() {
  Choose(UserActionOnFinish::PlayBonusAgain);
  rewarded_ = {};
  closed_ = {};
}

}  // namespace GameUI
