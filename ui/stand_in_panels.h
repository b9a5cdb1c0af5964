#pragma once
// Stand-ins for the panels that later screens replace (search, race HUD, results, bonus, settings,
// store), so that the whole flow of screens runs now through the panel manager. Each keeps the
// operations the panel manager and the game call, with a plain layout of its own:
//  - SearchingUi shows "Searching" for kSearchSeconds (the time stands still while another canvas,
//    an advert, covers the screen), reveals the opponents, then runs its completion action (the
//    race HUD);
//  - GamePlayUi counts 3, 2, 1 down and raises onCountDownCompleted (the race starts);
//  - LevelCompletedUi shows the place, a button with the natural choice and an exit button;
//  - BonusLoadingUi raises onBonusLevelLoaded after 2 s; BonusFinishUi offers the menu;
//  - StoreManager is an empty store.

#include <functional>

#include "core/level.h"
#include "engine/core/event.h"
#include "engine/routine/routine.h"
#include "engine/scene/object.h"
#include "ui/ui_panel_base.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace GameUI {

class StoreManager : public engine::Component {
 public:
  static inline engine::Ref<StoreManager> Instance;
  /// The store's element (inside the main menu's layout).
  engine::ui::Element* root = nullptr;
  void Awake() override;
  void OnDestroy() override;
  void InitializeStore() {}
  void Show(bool value);
};

}  // namespace GameUI
