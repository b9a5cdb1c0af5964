#pragma once
// The panel manager: it owns the list of the seven panels, of which exactly one is visible, and
// every screen change of the game goes through ShowPanel. It reacts to the race manager's and the
// season manager's events (the search, the bonus level, the results) and brings the main menu up
// whenever a level has been initialized.

#include <array>
#include <string>
#include <vector>

#include "core/level.h"
#include "engine/core/event.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"
#include "ui/ui_panel_type.h"

namespace engine {
class Camera;
}

namespace GameUI {

class UiPanelBase;
class MainMenuUi;
class SearchingUi;
class BonusLoadingUi;
class GamePlayUi;
class LevelCompletedUi;
class BonusFinishUi;
class SettingsPanel;

class UiManager : public engine::Component {
 public:
  /// The scene's panel manager; null before creation and after destruction.
  static inline engine::Ref<UiManager> Instance;

  /// Raised by every ShowPanel with the panel now shown (for traces).
  static inline engine::Event<UiPanelType> OnPanelShown;

  /// The camera the screen canvas belongs to (none yet: the canvas draws in screen space).
  engine::Ref<engine::Camera> uiCamera;
  engine::Ref<MainMenuUi> mainMenuUi;
  engine::Ref<SearchingUi> searchingUi;
  engine::Ref<BonusLoadingUi> bonusLoadingUi;
  engine::Ref<GamePlayUi> gamePlayUi;
  engine::Ref<LevelCompletedUi> levelCompletedUi;
  engine::Ref<BonusFinishUi> bonusCompletedUi;
  engine::Ref<SettingsPanel> settingsPanel;
  /// The rate-the-game prompt, inactive until a completed season activates it.
  engine::Ref<engine::GameObject> rateUsPanel;

  /// Makes `panelType` the only visible panel; Previous stands for the panel shown before.
  void ShowPanel(UiPanelType panelType);
  /// Init() on every panel, in list order.
  void Initialize();
  void OnSearchingStarted();
  void LoadBonusLevel();
  void OnGameFinished(LevelPtr level, int rank);
  void OnBonusLevelFinished(int completedActor);
  /// Opens this game's page in the app store (the address is a setting).
  void GoToStorePage();

  UiPanelType CurrentPanel() const { return _currentPanelType; }
  UiPanelType PreviousPanel() const { return _previousPanelType; }
  UiPanelBase* Panel(UiPanelType type) const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Subscribe();
  std::vector<UiPanelBase*> _uiPanels;
  UiPanelType _previousPanelType = UiPanelType::MainPanel;
  UiPanelType _currentPanelType = UiPanelType::MainPanel;
  bool claimed_ = false;
  engine::Subscription finished_, searching_, bonusLoad_, bonusDone_, countDown_, bonusLoaded_, levelInitialized_, initialized_;
};

}  // namespace GameUI
