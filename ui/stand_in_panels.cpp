/*
 * Keeps one shared StoreManager instance, claimed in Awake and released in OnDestroy, and shows or
 * hides its layout element through that element's group; until root is set, Show does nothing.
 */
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
void StoreManager::Awake() { ToolScripts::ClaimSingleInstance(Instance, *this); }
void StoreManager::OnDestroy() { ToolScripts::ReleaseSingleInstance(Instance, *this); }

void StoreManager::Show(bool value) {
  if (!root) return;
  root->Group().SetVisible(value);
  // The group is edited in place, so the element is told afterwards.
  root->GroupChanged();
}

}  // namespace GameUI
