#include "ui/stand_in_panels.h"

#include <fmt/format.h>

#include "audio/game_sounds.h"
#include "core/game_finish_state.h"
#include "core/game_manager.h"
#include "core/season_manager.h"
#include "engine/time/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "engine/window/screen.h"
#include "engine/ui/text.h"
#include "race/actor_controller_base.h"
#include "race/game_play_manager.h"
#include "ui/ui_manager.h"
#include "util/single_instance.h"

namespace GameUI {
namespace {

engine::ui::Button& ButtonAt(engine::ui::Element& e) {
  if (auto* b = e.Get<engine::ui::Button>()) return *b;
  return e.Add<engine::ui::Button>();
}

}  // namespace

void SettingsPanel::Init() {
  ButtonAt(Part("close")).onClick.AddListener([] {
    if (UiManager* ui = UiManager::Instance.Get()) ui->ShowPanel(UiPanelType::Previous);
  });
}

}  // namespace GameUI
