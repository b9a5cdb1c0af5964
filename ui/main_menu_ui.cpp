/*
 * Connects the menu's controls to the race, the game manager and the store. Init binds the parts
 * if that has not been done, adds the listeners and puts the menu into its closed-store state.
 * Opening and closing the store swap the main panel's group and the close button, and both go
 * through CheckForBonusLevel, which decides whether the season bar or the bonus title is visible.
 */
#include "ui/main_menu_ui.h"

#include "core/game_manager.h"
#include "core/season_manager.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "race/game_play_manager.h"
#include "ui/store_manager.h"

namespace GameUI {
namespace {

// Does not return null: a missing control is logged and added, which is why Init can use the bound
// controls without testing them.
template <typename T>
T* Control(engine::ui::Element& e, const std::string& file) {
  if (T* t = e.Get<T>()) return t;
  engine::Log::Warning("{}: element \"{}\" has not the control the menu needs; added one", file, e.Name());
  return &e.Add<T>();
}

}  // namespace

void MainMenuUi::Bind() {
  progressBarScript = &Part("progressBar");
  bonusLevelTitle = &Part("bonusLevelTitle");
  tapToStartTrigger = Control<engine::ui::EventTrigger>(Part("tapToStart"), layoutFile);
  mainPanel = &Part("mainPanel");
  nickNameInputField = Control<engine::ui::InputField>(Part("mainPanel/nickname"), layoutFile);
  openStoreButton = Control<engine::ui::Button>(Part("mainPanel/openStore"), layoutFile);
  closeStoreButton = Control<engine::ui::Button>(Part("store/closeStore"), layoutFile);
  engine::ui::Element& gold = Part("mainPanel/gold/count");
  goldText = gold.GetText() ? gold.GetText() : &gold.AddText();
}

// Meant to run once: the listeners are added without removing earlier ones, so a second call would
// connect them again.
void MainMenuUi::Init() {
  if (!tapToStartTrigger) Bind();
  tapToStartTrigger->AddListener(engine::ui::EventTriggerType::PointerDown, [](const engine::ui::PointerData&) {
    engine::Log::Info("processing 1");
    GamePlayManager* race = GamePlayManager::Instance.Get();
    if (!race) return;
    // Asked at the tap and not at set-up, since a bonus level can come due between races.
    if (SeasonManager::Instance().ShouldGoBonusLevel())
      race->LoadBonusLevel();
    else
      race->StartSearching(false);
  });
  GameManager* game = GameManager::Instance.Get();
  if (game) nickNameInputField->SetText(game->Nickname());
  nickNameInputField->onEndEdit.AddListener([this](const std::string& entered) {
    GameManager* g = GameManager::Instance.Get();
    if (!g) return;
    g->SetNickname(entered);  // an empty entry becomes the default name
    // Reads the name back so that the field shows what the game manager kept, such as the default
    // name after an empty entry.
    nickNameInputField->SetText(g->Nickname());
  });
  gold_ = GameManager::GoldCountChanged.Subscribe([this](int gold) { goldText->SetText(std::to_string(gold)); });
  // The count was loaded before the menu was initialized; the event above follows its changes.
  if (game) goldText->SetText(std::to_string(game->GoldCount()));
  if (StoreManager* store = StoreManager::Instance.Get()) store->InitializeStore();
  openStoreButton->onClick.AddListener([this] { OpenStore(); });
  closeStoreButton->onClick.AddListener([this] { CloseStore(); });
  // Gives the menu a known starting state: store hidden, main panel active, close button hidden.
  CloseStore();
  CheckForBonusLevel();
}

void MainMenuUi::Show(bool value) {
  UiPanelBase::Show(value);
  // The bonus level may have come due, or the store's state changed, since the menu was last
  // shown.
  CheckForBonusLevel();
}

void MainMenuUi::CheckForBonusLevel() {
  bool bonus = SeasonManager::Instance().ShouldGoBonusLevel();
  // The season bar and the bonus title lie outside the menu's controls; the open store hides them.
  const StoreManager* store = StoreManager::Instance.Get();
  const bool covered = store && store->IsShown();
  // With the store closed exactly one of the two is visible: the title when a bonus level is due,
  // otherwise the season bar. With the store open both are hidden.
  if (bonusLevelTitle) bonusLevelTitle->SetActive(bonus && !covered);
  if (progressBarScript) progressBarScript->SetActive(!bonus && !covered);
}

void MainMenuUi::OpenStore() {
  // The store is switched before CheckForBonusLevel, which reads IsShown() to decide what is
  // covered.
  if (StoreManager* store = StoreManager::Instance.Get()) store->Show(true);
  CheckForBonusLevel();
  if (!mainPanel) return;
  // Turns the panel off through its group instead of deactivating it. The close button lies under
  // the store's part of the layout, so this group does not affect it.
  mainPanel->Group() = {0.0f, false, false};
  mainPanel->GroupChanged();
  if (closeStoreButton) closeStoreButton->Owner().SetActive(true);
}

void MainMenuUi::CloseStore() {
  if (StoreManager* store = StoreManager::Instance.Get()) store->Show(false);
  CheckForBonusLevel();
  if (!mainPanel) return;
  mainPanel->Group() = {1.0f, true, true};
  mainPanel->GroupChanged();
  if (closeStoreButton) closeStoreButton->Owner().SetActive(false);
}

}  // namespace GameUI
