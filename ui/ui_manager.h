#pragma once
// The panel manager, as far as the post-race flow uses it.
// Awaiting the user interface: the panels, their switching and the rate-us prompt's contents.

#include <cstdint>

#include "engine/scene/game_object.h"
#include "engine/scene/object.h"

namespace GameUI {

enum class UiPanelType : int32_t {
  MainPanel = 0,
  SearchPanel = 1,
  BonusLoading = 2,
  GamePlay = 3,
  LevelCompleted = 4,
  BonusCompleted = 5,
  Settings = 6,
  Previous = 7,
};

class UiManager {
 public:
  /// The scene's panel manager; null until the user interface creates one.
  static inline UiManager* Instance = nullptr;

  /// The rate-the-game prompt, inactive until a completed season activates it.
  engine::Ref<engine::GameObject> rateUsPanel;

  void ShowPanel(UiPanelType /*panelType*/) {}
};

}  // namespace GameUI
