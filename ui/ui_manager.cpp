/*
 * Switches between the panels in answer to game events. Awake claims the single instance, collects
 * the panel pointers and joins the events it can reach; Start brings up the first panel, and
 * Update keeps looking for the race manager until its events are joined too. The search, bonus and
 * result handlers go through ShowPanel, which resolves the requested type, records the one it
 * replaces and tells the panels. A manager that did not get the instance leaves claimed_ false,
 * which keeps its Start and Update idle.
 */
#include "ui/ui_manager.h"

#include "core/game_manager.h"
#include "core/season_manager.h"
#include "engine/app/open_address.h"
#include "engine/core/log.h"
#include "race/game_play_manager.h"
#include "ui/addresses.h"
#include "ui/main_menu_ui.h"
#include "ui/bonus_finish_ui.h"
#include "ui/bonus_loading_ui.h"
#include "ui/game_play_ui.h"
#include "ui/level_completed_ui.h"
#include "ui/searching_ui.h"
#include "ui/settings_panel.h"
#include "util/single_instance.h"

namespace GameUI {

void UiManager::Awake() {
  if (!ToolScripts::ClaimSingleInstance(Instance, *this)) return;
  claimed_ = true;
  // The order must follow the values of UiPanelType, because Panel and ShowPanel use the list
  // index as the type: settingsPanel sits in slot 6 and answers to Settings = 6. An unset panel
  // keeps its slot as null, so the later ones do not shift.
  _uiPanels = {mainMenuUi.Get(), searchingUi.Get(), bonusLoadingUi.Get(), gamePlayUi.Get(),
               levelCompletedUi.Get(), bonusCompletedUi.Get(), settingsPanel.Get()};
  finished_ = SeasonManager::Instance().OnGameFinishProcessed.Subscribe(
      [this](LevelPtr level, int rank) { OnGameFinished(level, rank); });
  // The race manager is looked up when the countdown ends, not here, so one created after this
  // Awake still gets its StartGame.
  if (GamePlayUi* hud = gamePlayUi.Get())
    countDown_ = hud->onCountDownCompleted.Subscribe([] {
      if (GamePlayManager* race = GamePlayManager::Instance.Get()) race->StartGame();
    });
  if (BonusLoadingUi* bonus = bonusLoadingUi.Get())
    bonusLoaded_ = bonus->onBonusLevelLoaded.Subscribe([this] { ShowPanel(UiPanelType::GamePlay); });
  // Joined before the race manager joins it (at its Start), so the panels are initialized before
  // the first level is.
  initialized_ = GameManager::OnGameInitialized.Subscribe([this] { Initialize(); });
  Subscribe();
}

// The race manager may be created after the panels; its events are joined as soon as it exists.
void UiManager::Subscribe() {
  GamePlayManager* race = GamePlayManager::Instance.Get();
  // The three subscriptions are made together, so an active searching_ stands for all of them, and
  // the repeated calls from Awake, Start and Update join no event twice.
  if (!race || searching_.Active()) return;
  searching_ = race->onSearchingStarted.Subscribe([this] { OnSearchingStarted(); });
  bonusLoad_ = race->onLoadBonusLevelCalled.Subscribe([this] { LoadBonusLevel(); });
  bonusDone_ = race->onBonusLevelCompleted.Subscribe([this](int completed) { OnBonusLevelFinished(completed); });
}

void UiManager::Start() {
  if (!claimed_) return;
  ShowPanel(UiPanelType::MainPanel);
  Subscribe();
  if (GamePlayManager* race = GamePlayManager::Instance.Get())
    levelInitialized_ = race->onLevelInitialized.Subscribe([this](LevelPtr) { ShowPanel(UiPanelType::MainPanel); });
}

void UiManager::Update() {
  if (!claimed_ || levelInitialized_.Active()) return;
  Subscribe();
  if (GamePlayManager* race = GamePlayManager::Instance.Get())
    levelInitialized_ = race->onLevelInitialized.Subscribe([this](LevelPtr) { ShowPanel(UiPanelType::MainPanel); });
}

void UiManager::OnDestroy() { ToolScripts::ReleaseSingleInstance(Instance, *this); }

// Gives null for Previous, whose value 7 lies past the seven slots, for an unset panel, and for
// any type before Awake fills the list.
UiPanelBase* UiManager::Panel(UiPanelType type) const {
  size_t i = static_cast<size_t>(type);
  return i < _uiPanels.size() ? _uiPanels[i] : nullptr;
}

void UiManager::ShowPanel(UiPanelType panelType) {
  // Going back swaps the last two panels: with Settings current and MainPanel before it, Previous
  // shows MainPanel and records Settings, so a second Previous opens Settings again.
  while (panelType == UiPanelType::Previous) {
    panelType = _previousPanelType;
    if (panelType == UiPanelType::Previous) {
      _previousPanelType = UiPanelType::MainPanel;
      panelType = UiPanelType::MainPanel;
    }
  }
  _previousPanelType = _currentPanelType;
  _currentPanelType = panelType;
  // Every panel hears every switch, the visible one included (showing it again restarts it).
  for (size_t i = 0; i < _uiPanels.size(); ++i)
    if (_uiPanels[i]) _uiPanels[i]->Show(static_cast<UiPanelType>(i) == panelType);
  // Raised after the panels have switched, with the resolved type, never Previous.
  OnPanelShown.Invoke(panelType);
}

void UiManager::Initialize() {
  for (UiPanelBase* panel : _uiPanels)
    if (panel) panel->Init();
}

void UiManager::OnSearchingStarted() {
  ShowPanel(UiPanelType::SearchPanel);
  if (SearchingUi* search = searchingUi.Get()) search->StartSearching([this] { ShowPanel(UiPanelType::GamePlay); });
}

void UiManager::LoadBonusLevel() { ShowPanel(UiPanelType::BonusLoading); }

void UiManager::OnGameFinished(LevelPtr level, int rank) {
  ShowPanel(UiPanelType::LevelCompleted);
  if (LevelCompletedUi* results = levelCompletedUi.Get()) results->UpdateFinishUi(level, rank);
}

void UiManager::OnBonusLevelFinished(int completedActor) {
  if (BonusFinishUi* bonus = bonusCompletedUi.Get()) bonus->SetupPanel(completedActor);
  ShowPanel(UiPanelType::BonusCompleted);
}

void UiManager::GoToStorePage() { engine::OpenAddress(Addresses::Get().StorePage()); }

}  // namespace GameUI
