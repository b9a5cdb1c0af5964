#include "bonus/bonus_level_characters_controller.h"

#include "bonus/position_finder.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/ui/element.h"
#include "levels/level_manager.h"
#include "race/actor_controller_base.h"
#include "race/game_play_manager.h"
#include "race/race_state.h"
#include "race/store_queries.h"
#include "race/touch_manager.h"
#include "ui/game_play_ui.h"
#include "ui/ui_manager.h"

namespace {

bool BonusRaceRunning() {
  GamePlayManager* race = GamePlayManager::Instance.Get();
  return race && race->isGameStarted && RaceState::IsBonusLevel();
}

}  // namespace

StageScript* BonusLevelCharactersController::CurrentStage() const {
  LevelManager* levels = LevelManager::Instance.Get();
  PositionFinder* finder = PositionFinder::instance.Get();
  return levels && finder ? levels->GetStage(finder->GetCurrentStageIndex()) : nullptr;
}

void BonusLevelCharactersController::SetCharacterTexture(std::shared_ptr<engine::Texture> texture) {
  shirt_ = texture;
  for (const auto& ref : allActors)
    if (ActorControllerBase* actor = ref.Get()) actor->SetCharacterTexture(texture);
}

// Joined on the first frame, while the object is still on: the race manager switches it off for
// every normal level, and a handler joined later would miss the first bonus level.
void BonusLevelCharactersController::Start() {
  if (ToolScripts::TouchManager* touch = ToolScripts::TouchManager::Instance.Get()) {
    moved_ = touch->onTouchMoved.Subscribe([this](ToolScripts::TouchInput t) { OnTouchMoved(t); });
    ended_ = touch->onTouchEnded.Subscribe([this](ToolScripts::TouchInput t) { OnTouchEnded(t); });
  } else {
    engine::Log::Warning("BonusLevelCharactersController: no touch manager; the crowd never moves");
  }
  if (GamePlayManager* race = GamePlayManager::Instance.Get())
    levelInitialized_ = race->onLevelInitialized.Subscribe(
        [this](LevelPtr level) { OnLevelInitialized(level && level->levelType == LevelType::BonusLevel); });
  if (engine::Camera* camera = bonusCamera.Get()) camera->SetEnabled(RaceState::IsBonusLevel());
  // A shirt put on in the store (the menu shows over a built bonus level) is worn at once.
  shirtChanged_ = StoreQueries::ShirtInUseChanged.Subscribe(
      [this](const std::shared_ptr<engine::Texture>& shirt) { SetCharacterTexture(shirt); });
}

void BonusLevelCharactersController::OnLevelInitialized(bool bonus) {
  if (engine::Camera* camera = bonusCamera.Get()) camera->SetEnabled(bonus);
  // The crowd races nobody: the HUD's leader bar (fed only in normal races) stays away.
  if (GameUI::UiManager* ui = GameUI::UiManager::Instance.Get())
    if (GameUI::GamePlayUi* hud = ui->gamePlayUi.Get())
      if (engine::ui::Element* leaders = hud->root ? hud->root->Find("top/leaderBar") : nullptr) leaders->SetActive(!bonus);
  if (!bonus) return;
  // The crowd wears the player's shirt: the one in use now, also after a new launch.
  shirt_ = store_queries::ShirtInUse();
  for (const auto& ref : allActors)
    if (ActorControllerBase* actor = ref.Get()) {
      actor->SetCharacterType(characterId);
      if (shirt_) actor->SetCharacterTexture(shirt_);
      actor->SetVisible(true);
    }
}

void BonusLevelCharactersController::OnTouchMoved(const ToolScripts::TouchInput& /*touch*/) {
  if (!BonusRaceRunning()) return;
  isPressing = true;
  if (GameUI::UiManager* ui = GameUI::UiManager::Instance.Get())
    if (GameUI::GamePlayUi* hud = ui->gamePlayUi.Get())
      if (hud->holdToRunText) hud->holdToRunText->SetActive(false);
  if (PositionFinder* finder = PositionFinder::instance.Get()) finder->OnTouchMoved();
}

void BonusLevelCharactersController::OnTouchEnded(const ToolScripts::TouchInput& /*touch*/) {
  if (!BonusRaceRunning()) return;
  isPressing = false;
  if (PositionFinder* finder = PositionFinder::instance.Get()) finder->OnTouchEnded();
}
