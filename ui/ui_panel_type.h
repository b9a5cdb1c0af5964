#pragma once
// The full-screen panels; values 0 to 6 are also the panels' places in the panel list.

#include <cstdint>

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

}  // namespace GameUI
