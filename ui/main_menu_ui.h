#pragma once
// The main menu: a tap anywhere on the menu area starts the next race (or the bonus level when
// one is due), the nickname field edits the player's name, the gold text follows the gold count,
// and two buttons open and close the store over the menu.

#include "engine/core/event.h"
#include "ui/ui_panel_base.h"

namespace engine::ui {
class Button;
class EventTrigger;
class InputField;
class Text;
}  // namespace engine::ui

namespace GameUI {

class MainMenuUi : public UiPanelBase {
 public:
  engine::ui::Element* progressBarScript = nullptr;
  engine::ui::Element* bonusLevelTitle = nullptr;
  engine::ui::EventTrigger* tapToStartTrigger = nullptr;
  engine::ui::InputField* nickNameInputField = nullptr;
  engine::ui::Element* mainPanel = nullptr;
  engine::ui::Button* openStoreButton = nullptr;
  engine::ui::Button* closeStoreButton = nullptr;
  engine::ui::Text* goldText = nullptr;

  /// Finds the menu's parts in its layout (warning about any that is missing).
  void Bind();

  void Init() override;
  void Show(bool value) override;
  void CheckForBonusLevel();
  void OpenStore();
  void CloseStore();

 private:
  engine::Subscription gold_;
};

}  // namespace GameUI
