#pragma once
// The settings and tuning panel. Beside the player's own settings (sound, music, vibration,
// colour-blind marks and the ghost of the best run, stored) and the practice of one obstacle
// stage, it tries out the game's tuning: AI strength and AI tuning values,
// the global speed, the starting stage, the number of opponents, a level of the catalogue or one
// built from typed obstacle ids, and the sky and water colours, edited live with a colour picker.
// Tuning changes act on the running values at once and live until the game ends; only the AI
// strength is stored (by the race manager). Closing the panel initializes the current level again,
// so the changes take effect on a fresh level, and the panel manager then shows the main menu.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/level.h"
#include "engine/core/event.h"
#include "ui/ui_panel_base.h"

namespace engine::ui {
class Button;
class ColorPicker;
class InputField;
class Slider;
class Text;
class Toggle;
}  // namespace engine::ui

namespace GameUI {

class SettingsPanel : public UiPanelBase {
 public:
  // The controls, found in the layout by Bind. The open button lies outside the panel (the main
  // menu's gear); the two close buttons are the cross at the top and the button at the bottom.
  engine::ui::Button* openSettingsPanel = nullptr;
  engine::ui::Button* closeSettingsPanel = nullptr;
  engine::ui::Button* closeSettings2Panel = nullptr;
  engine::ui::Slider* globalSpeedMultiplier = nullptr;
  engine::ui::Text* globalSpeedMultiplierValue = nullptr;
  engine::ui::Slider* stageSlider = nullptr;
  engine::ui::Text* stageValue = nullptr;
  engine::ui::Slider* opponentCountSlider = nullptr;
  engine::ui::Text* opponentCountText = nullptr;
  engine::ui::ColorPicker* colorPicker = nullptr;
  engine::ui::Toggle* skyBoxTop = nullptr;
  engine::ui::Toggle* skyBoxMid = nullptr;
  engine::ui::Toggle* skyBoxBottom = nullptr;
  engine::ui::Toggle* cloudTop = nullptr;
  engine::ui::Toggle* waterFar = nullptr;
  engine::ui::Toggle* waterMain = nullptr;
  engine::ui::InputField* levelDataInputField = nullptr;
  engine::ui::Button* createLevelButton = nullptr;
  std::string _levelText;
  engine::ui::Toggle* useCustomLevelToggle = nullptr;
  engine::ui::Text* levelText = nullptr;
  engine::ui::Button* nextButton = nullptr;
  engine::ui::Button* prevButton = nullptr;
  int currentSelectedLevel = 0;
  engine::ui::Text* aiInfo = nullptr;
  engine::ui::Slider* aiSlider = nullptr;
  engine::ui::Toggle* isFormerAi = nullptr;
  engine::ui::InputField* defaultAiMistakeRate = nullptr;
  engine::ui::InputField* minAiMistakeRate = nullptr;
  engine::ui::InputField* mathPowerofAIpower = nullptr;

  // The player's settings.
  engine::ui::Toggle* soundToggle = nullptr;
  engine::ui::Slider* musicSlider = nullptr;
  engine::ui::Toggle* vibrationToggle = nullptr;
  engine::ui::Toggle* colorBlindToggle = nullptr;
  engine::ui::Toggle* ghostToggle = nullptr;

  // Practice: the typed stage id and its button, and what the last press did.
  engine::ui::InputField* practiceStageInput = nullptr;
  engine::ui::Button* practiceButton = nullptr;
  engine::ui::Text* practiceStatusText = nullptr;
  std::string _practiceText;
  /// Raised with the stage id when the player asks for a practice of an obstacle stage; whoever
  /// runs the game starts it (the practice replaces the game until it ends).
  static inline engine::Event<int> OnPracticeRequested;

  // The colour card: the picker, its six toggles, keeping the edited set as a theme.
  engine::ui::Element* colorCard = nullptr;
  engine::ui::Button* openColorsButton = nullptr;
  engine::ui::Button* closeColorsButton = nullptr;
  engine::ui::Button* keepThemeButton = nullptr;
  /// Tells what the last typed level did (built, or why nothing was built).
  engine::ui::Text* levelStatusText = nullptr;

  /// The obstacle ids of a typed list ("5, 12, 7"): each piece that is not a whole number is
  /// skipped with a warning; nullopt, with a warning, when no id is left.
  static std::optional<std::vector<int32_t>> ParseObstacleIds(std::string_view text);
  /// A normal level of `obstacleIds` with a random id from -1000 to -501 (never a catalogue id).
  static LevelPtr MakeTypedLevel(std::vector<int32_t> obstacleIds);

  /// Finds the controls in the layout (a missing one gets a warning and a stand-in) and the open
  /// button in `menu` (the main menu's layout), wires what the creation wires and applies the
  /// stored player settings to the sound player.
  void Bind(engine::ui::Element* menu);
  /// Wires the colour card, the level picker and the AI controls.
  void Start() override;
  /// Shows or hides the panel, then refreshes the controls from the live values.
  void Show(bool value) override;

  /// Builds the typed level (the create button's action); false when there was nothing to build.
  bool CreateTypedLevel();
  /// Asks for a practice of the typed stage (the practice button's action): false, with the reason
  /// shown and a warning, when the text is not the id of an obstacle stage.
  bool RequestPractice();
  /// Opens or closes the colour card over the panel.
  void ShowColorCard(bool value);

 private:
  // A toggle of the colour card and the live material property it chooses.
  struct ColorTarget {
    engine::ui::Toggle* toggle;
    bool sky;
    const char* property;
  };
  std::array<ColorTarget, 6> ColorTargets() const;
  void ShowLiveColor(const ColorTarget& target);
  void WireCreation();
  void WirePlayerSettings();
  void WireColours();
  void WireLevelPicker();
  void WireAi();
  void Close();
  void ShowLevelText();
  void OnPickedColor(engine::Color color);
  bool bound_ = false;
};

}  // namespace GameUI
