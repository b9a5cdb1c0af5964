/*
 * Connects the controls of a settings and tuning panel to the running values of the game. Bind
 * finds the controls, adds the listeners needed from creation on and loads the stored player
 * settings; Start adds those for colours, level choice and AI. From then on data flows both ways:
 * listeners write a changed control into static or manager values, and Show writes the live values
 * back into the controls. Much of the wiring uses the controls without null checks and so relies
 * on Bind having filled them.
 */
#include "ui/settings_panel.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "audio/game_sounds.h"
#include "core/firebase_controller.h"
#include "core/game_manager.h"
#include "core/persisted_keys.h"
#include "core/tuning_text.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/material.h"
#include "engine/ui/button.h"
#include "engine/ui/color_picker.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "race/ai_controller.h"
#include "levels/level_manager.h"
#include "levels/stage_script.h"
#include "race/game_play_manager.h"
#include "replay/ghost_settings.h"
#include "ui/theme_manager.h"
#include "ui/ui_manager.h"

namespace GameUI {
namespace {

// The sliders' authored ranges may not hold the live value (a tuned speed of 5, a stored AI power
// above the slider's end); since the refresh writes the slider's value back, the range is widened
// to hold it instead of clamping the game's value.
void SetCovering(engine::ui::Slider* slider, float value) {
  if (!slider) return;
  // Only the end that is too short moves: a range of 0 to 3 with a value of 5 becomes 0 to 5. The
  // range has to be widened before the value is set.
  if (value < slider->MinValue() || value > slider->MaxValue())
    slider->SetRange(std::min(slider->MinValue(), value), std::max(slider->MaxValue(), value));
  slider->SetValue(value);
}

void SetText(engine::ui::Text* text, std::string_view value) {
  if (text) text->SetText(value);
}

// Decimal numbers as the AI inputs show them: the shortest text that reads back as the same float.
std::string NumberText(float value) { return fmt::format("{}", value); }

// The null check matters for the main menu's gear, which stays null when Bind gets no menu or
// finds no button in it.
void OnClick(engine::ui::Button* button, std::function<void()> action) {
  if (button) button->onClick.AddListener(std::move(action));
}

// The listener keeps a reference to target, so target must outlive the field; the callers pass
// static members. Text that does not parse leaves the last good number in place.
void OnNumber(engine::ui::InputField* field, float& target) {
  if (!field) return;
  field->onValueChanged.AddListener([&target](const std::string& text) {
    if (std::optional<double> v = tuning_text::ParseNumber(text)) target = static_cast<float>(*v);
  });
}

ThemeManager* Themes() { return ThemeManager::Instance.Get(); }

}  // namespace

// Order and duplicates are kept, since each parsed piece is simply appended: "5,x,7,5" warns about
// x and gives 5, 7, 5.
std::optional<std::vector<int32_t>> SettingsPanel::ParseObstacleIds(std::string_view text) {
  std::vector<int32_t> ids;
  for (std::string_view piece : tuning_text::Split(text, ',')) {
    if (std::optional<int32_t> id = tuning_text::ParseInt(piece))
      ids.push_back(*id);
    else
      engine::Log::Warning("Typed level: \"{}\" is not an obstacle id; skipped", tuning_text::Trim(piece));
  }
  if (ids.empty()) {
    engine::Log::Warning("Typed level: \"{}\" holds no obstacle id; no level is built", text);
    return std::nullopt;
  }
  return ids;
}

LevelPtr SettingsPanel::MakeTypedLevel(std::vector<int32_t> obstacleIds) {
  auto level = std::make_shared<Level>();
  level->levelId = engine::Random::Range(-1000, -500);
  level->obstacleIds = std::move(obstacleIds);
  level->levelType = LevelType::NormalLevel;
  return level;
}

void SettingsPanel::Bind(engine::ui::Element* menu) {
  // The type of the pointer passed in decides which control is looked up. Afterwards the pointer
  // is set in either case, found or added, which is why the wiring methods use it without a check.
  auto control = [this]<typename T>(const char* path, T*& out) {
    engine::ui::Element& e = Part(path);
    out = e.Get<T>();
    if (!out) {
      engine::Log::Warning("{}: element \"{}\" has not the control the settings need; added one", layoutFile, path);
      out = &e.Add<T>();
    }
  };
  auto text = [this](const char* path) {
    engine::ui::Element& e = Part(path);
    return e.GetText() ? e.GetText() : &e.AddText();
  };
  if (menu) {
    if (engine::ui::Element* gear = menu->Find("mainPanel/openSettings")) openSettingsPanel = gear->Get<engine::ui::Button>();
    if (!openSettingsPanel) engine::Log::Warning("main menu: no settings button \"mainPanel/openSettings\"");
  }
  control("closeTop", closeSettingsPanel);
  control("close", closeSettings2Panel);
  control("scroll/content/sound/toggle", soundToggle);
  control("scroll/content/music/slider", musicSlider);
  control("scroll/content/vibration/toggle", vibrationToggle);
  control("scroll/content/colorBlind/toggle", colorBlindToggle);
  control("scroll/content/ghost/toggle", ghostToggle);
  control("scroll/content/practice/input", practiceStageInput);
  control("scroll/content/practice/start", practiceButton);
  practiceStatusText = text("scroll/content/practiceStatus");
  control("scroll/content/speed/slider", globalSpeedMultiplier);
  globalSpeedMultiplierValue = text("scroll/content/speed/value");
  control("scroll/content/stage/slider", stageSlider);
  stageValue = text("scroll/content/stage/value");
  control("scroll/content/opponents/slider", opponentCountSlider);
  opponentCountText = text("scroll/content/opponents/value");
  levelText = text("scroll/content/level/label");
  control("scroll/content/level/prev", prevButton);
  control("scroll/content/level/next", nextButton);
  control("scroll/content/customLevel/toggle", useCustomLevelToggle);
  control("scroll/content/typedLevel/input", levelDataInputField);
  control("scroll/content/typedLevel/create", createLevelButton);
  levelStatusText = text("scroll/content/typedStatus");
  aiInfo = text("scroll/content/ai/label");
  control("scroll/content/ai/slider", aiSlider);
  control("scroll/content/formerAi/toggle", isFormerAi);
  control("scroll/content/mistakeRate/input", defaultAiMistakeRate);
  control("scroll/content/minMistakeRate/input", minAiMistakeRate);
  control("scroll/content/aiPowerExponent/input", mathPowerofAIpower);
  control("scroll/content/colours/open", openColorsButton);
  colorCard = &Part("colorCard");
  control("colorCard/picker", colorPicker);
  control("colorCard/targets/skyBoxTop", skyBoxTop);
  control("colorCard/targets/skyBoxMid", skyBoxMid);
  control("colorCard/targets/skyBoxBottom", skyBoxBottom);
  control("colorCard/targets/cloudTop", cloudTop);
  control("colorCard/targets/waterFar", waterFar);
  control("colorCard/targets/waterMain", waterMain);
  control("colorCard/keep", keepThemeButton);
  control("colorCard/done", closeColorsButton);
  // Set once all controls are in place: Show does nothing beyond the base panel before this, and
  // Start does not bind again. Bind should run once, as a second call would add the listeners a
  // second time.
  bound_ = true;
  WireCreation();
  // At creation, while the scene is built: the sound player has its settings before anything
  // plays, and a caller that changes them after the first frame is not overridden.
  WirePlayerSettings();
  ShowColorCard(false);
}

// These listeners are in place as soon as Bind returns, so a Show that comes before Start already
// reaches the tuning values and their texts.
void SettingsPanel::WireCreation() {
  OnClick(openSettingsPanel, [] {
    if (UiManager* ui = UiManager::Instance.Get()) ui->ShowPanel(UiPanelType::Settings);
  });
  OnClick(closeSettingsPanel, [this] { Close(); });
  OnClick(closeSettings2Panel, [this] { Close(); });
  globalSpeedMultiplier->onValueChanged.AddListener([this](float v) {
    GamePlayManager::GlobalSpeedMultiplier = v;
    SetText(globalSpeedMultiplierValue, fmt::format("{:.2f}", v));
  });
  stageSlider->onValueChanged.AddListener([this](float v) {
    GamePlayManager::StartStageFrom = static_cast<int>(v);
    SetText(stageValue, fmt::format("{}", v));
  });
  opponentCountSlider->onValueChanged.AddListener([this](float v) {
    // The cast cuts towards zero, so the slider's lowest value, -1, arrives as -1 and still means
    // the season's own count.
    GamePlayManager::OpponentCount = static_cast<int>(v);
    SetText(opponentCountText, fmt::format("{}", v));
  });
  // The typed text is kept on each change, and the create button parses this copy rather than
  // asking the field.
  levelDataInputField->onValueChanged.AddListener([this](const std::string& t) { _levelText = t; });
  OnClick(createLevelButton, [this] { CreateTypedLevel(); });
  practiceStageInput->onValueChanged.AddListener([this](const std::string& t) { _practiceText = t; });
  OnClick(practiceButton, [this] { RequestPractice(); });
  currentSelectedLevel = 0;
  // Show comes through here too, as it sets the slider from the stored power. That is why
  // SetCovering widens the range first: a clamped slider would write a smaller power back.
  aiSlider->onValueChanged.AddListener([this](float v) {
    const int power = static_cast<int>(v);
    SetText(aiInfo, fmt::format("Current AI Level: {}", power));
    GamePlayManager::SetAiPower(power);
  });
}

void SettingsPanel::Start() {
  // Without an earlier Bind the panel binds itself, with no menu and therefore no gear button.
  // This has to come first, because the three calls below use the controls directly.
  if (!bound_) Bind(nullptr);
  WireColours();
  WireLevelPicker();
  WireAi();
}

// Each control is filled before its listener is added, so loading the stored values does not write
// them back to storage.
void SettingsPanel::WirePlayerSettings() {
  soundToggle->SetIsOn(persisted::SoundOn.Read() != 0, false);
  vibrationToggle->SetIsOn(persisted::VibrationOn.Read() != 0, false);
  colorBlindToggle->SetIsOn(persisted::ColorBlindMarks.Read() != 0, false);
  ghostToggle->SetIsOn(replay::GhostSettings::Enabled(), false);
  ghostToggle->onValueChanged.AddListener([](bool on) { replay::GhostSettings::SetEnabled(on); });
  musicSlider->SetRange(0, 1);
  // The volume is stored in percent and the slider runs from 0 to 1: a stored 35 gives 0.35, and a
  // stored 130 is held to 100 and gives 1.
  musicSlider->SetValue(std::clamp(persisted::MusicVolume.Read(), 0, 100) / 100.0f, false);
  // Sends all the sound player's settings at once, read from the controls, so each listener can
  // share it whichever control changed. A volume of 0 also switches the music off. Without a sound
  // player the listeners still store the new value.
  auto apply = [this] {
    GameSounds* sounds = GameSounds::Instance.Get();
    if (!sounds) return;
    sounds->SetSoundEnabled(soundToggle->IsOn());
    sounds->SetMusicVolume(musicSlider->Value());
    sounds->SetMusicEnabled(musicSlider->Value() > 0);
    sounds->SetVibrationEnabled(vibrationToggle->IsOn());
  };
  apply();
  soundToggle->onValueChanged.AddListener([apply](bool on) {
    persisted::SoundOn.Write(on ? 1 : 0);
    apply();
  });
  vibrationToggle->onValueChanged.AddListener([apply](bool on) {
    persisted::VibrationOn.Write(on ? 1 : 0);
    apply();
  });
  musicSlider->onValueChanged.AddListener([apply](float v) {
    // Rounding rather than cutting keeps the stored percent nearest to the slider: 0.347 is stored
    // as 35, not 34.
    persisted::MusicVolume.Write(static_cast<int>(std::lround(v * 100)));
    apply();
  });
  colorBlindToggle->onValueChanged.AddListener([](bool on) { persisted::ColorBlindMarks.Write(on ? 1 : 0); });
}

// The order matches the chain of tests in OnPickedColor, so with several toggles on, the target
// ShowColorCard loads is the one that gets edited. The second value picks the material holding the
// property: the sky box for true, the water for false. The toggles are read from the members, so
// Bind must have run.
std::array<SettingsPanel::ColorTarget, 6> SettingsPanel::ColorTargets() const {
  return {{{skyBoxTop, true, "_SkyColor"},
           {skyBoxMid, true, "_EquatorColor"},
           {skyBoxBottom, true, "_GroundColor"},
           {cloudTop, true, "_CloudsLightColor"},
           {waterFar, false, "_Color"},
           {waterMain, false, "_DeepColor"}}};
}

// The picker is moved without its event: with another target on before this one, the event would
// write this target's colour into that one.
void SettingsPanel::ShowLiveColor(const ColorTarget& target) {
  ThemeManager* themes = Themes();
  if (!themes || !colorPicker) return;
  const auto& material = target.sky ? themes->skyBoxMaterial : themes->waterMaterial;
  if (material) colorPicker->SetColor(material->GetColor(target.property), false);
}

void SettingsPanel::WireColours() {
  colorPicker->onValueChanged.AddListener([this](engine::Color c) { OnPickedColor(c); });
  // The target is captured by value because the array is a temporary that is gone after the loop,
  // while the listeners stay.
  for (const ColorTarget& t : ColorTargets())
    t.toggle->onValueChanged.AddListener([this, t](bool on) {
      if (on) ShowLiveColor(t);
    });
  OnClick(openColorsButton, [this] { ShowColorCard(true); });
  OnClick(closeColorsButton, [this] { ShowColorCard(false); });
  OnClick(keepThemeButton, [] {
    if (ThemeManager* themes = Themes()) themes->UpdateColors();
  });
}

// The first toggle found on takes the colour and the others are left alone; with none on, the pick
// changes nothing.
void SettingsPanel::OnPickedColor(engine::Color c) {
  ThemeManager* themes = Themes();
  if (!themes) return;
  if (skyBoxTop->IsOn()) {
    themes->UpdateSkyBoxTopColor(c);
  } else if (skyBoxMid->IsOn()) {
    themes->UpdateSkyBoxMidColor(c);
  } else if (skyBoxBottom->IsOn()) {
    themes->UpdateSkyBoxBottompColor(c);
  } else if (cloudTop->IsOn()) {
    themes->UpdateCloudTopColor(c);
  } else if (waterFar->IsOn()) {
    themes->UpdateWaterFarColor(c);
  } else if (waterMain->IsOn()) {
    themes->UpdateWaterMainColor(c);
  }
}

void SettingsPanel::WireLevelPicker() {
  auto move = [this](int step) {
    GameManager* game = GameManager::Instance.Get();
    const int count = game ? static_cast<int>(game->allLevels.size()) : 0;
    // The index stays within the catalogue: with 3 levels it runs from 0 to 2, and a further press
    // on next leaves it at 2. The inner max covers an empty catalogue, where count - 1 is -1 and
    // std::clamp would get an upper bound below its lower one.
    currentSelectedLevel = std::clamp(currentSelectedLevel + step, 0, std::max(0, count - 1));
    if (GamePlayManager* race = GamePlayManager::Instance.Get()) race->currentLevelForSettingsPanel = currentSelectedLevel;
    ShowLevelText();
  };
  OnClick(nextButton, [move] { move(1); });
  OnClick(prevButton, [move] { move(-1); });
  ShowLevelText();
  useCustomLevelToggle->onValueChanged.AddListener([](bool on) {
    if (GamePlayManager* race = GamePlayManager::Instance.Get()) race->isUseCustomLevel = on;
  });
}

void SettingsPanel::WireAi() {
  isFormerAi->onValueChanged.AddListener([](bool on) { FirebaseController::UseFormerAiSystem = on; });
  // The fields write straight into these static values, which live as long as the program, as
  // OnNumber requires.
  OnNumber(defaultAiMistakeRate, AI::AIController::DefaultAiMistakeRate);
  OnNumber(minAiMistakeRate, AI::AIController::MinAiMistakeRate);
  OnNumber(mathPowerofAIpower, FirebaseController::MathpowerOfAiPower);
}

// The index counts from 0 and the label from 1: index 4 reads "Level 5".
void SettingsPanel::ShowLevelText() { SetText(levelText, fmt::format("Level {}", currentSelectedLevel + 1)); }

// The refresh runs on hiding as well as on showing. Setting a control can raise its listener, so
// each value is written in a form that comes back unchanged through it.
void SettingsPanel::Show(bool value) {
  UiPanelBase::Show(value);
  if (!bound_) return;
  const int power = GamePlayManager::AiPower();
  SetText(aiInfo, fmt::format("Current AI Level: {}", power));
  SetCovering(aiSlider, static_cast<float>(power));
  SetCovering(globalSpeedMultiplier, GamePlayManager::GlobalSpeedMultiplier);
  // NumberText gives the shortest text that reads back as the same float, so a trip through the
  // field's listener does not round the tuning value.
  defaultAiMistakeRate->SetText(NumberText(AI::AIController::DefaultAiMistakeRate));
  minAiMistakeRate->SetText(NumberText(AI::AIController::MinAiMistakeRate));
  mathPowerofAIpower->SetText(NumberText(FirebaseController::MathpowerOfAiPower));
  isFormerAi->SetIsOn(FirebaseController::UseFormerAiSystem);
  if (GamePlayManager* race = GamePlayManager::Instance.Get()) {
    // Every opponent of the scene can be asked for; -1 keeps the season's own count.
    const float opponents = static_cast<float>(std::max<size_t>(race->actors.size(), 2) - 1);
    // Six actors give a range of -1 to 5, the player not being counted. Raising the count to at
    // least 2 before subtracting keeps the upper end at 1 or more and stops the unsigned
    // subtraction from wrapping when the race has no actors.
    opponentCountSlider->SetRange(-1, opponents, true);
  }
  // Not part of the game's refresh, but their texts start empty: show the values they hold.
  SetText(globalSpeedMultiplierValue, fmt::format("{:.2f}", GamePlayManager::GlobalSpeedMultiplier));
  SetText(stageValue, fmt::format("{}", stageSlider->Value()));
  SetText(opponentCountText, fmt::format("{}", opponentCountSlider->Value()));
  // The card closes with the panel, so the next opening starts without it.
  if (!value) ShowColorCard(false);
}

void SettingsPanel::ShowColorCard(bool value) {
  if (!colorCard) return;
  // The card is hidden through its group, so its toggles keep their state and the same target is
  // still chosen at the next opening.
  colorCard->Group().SetVisible(value);
  colorCard->GroupChanged();
  if (!value) return;
  // The picker opens on the colour it would edit: that of the first target switched on.
  for (const ColorTarget& t : ColorTargets())
    if (t.toggle && t.toggle->IsOn()) {
      ShowLiveColor(t);
      break;
    }
}

// The text is parsed before anything is touched, so a list without an id leaves the current level
// alone and only changes the status text.
bool SettingsPanel::CreateTypedLevel() {
  std::optional<std::vector<int32_t>> ids = ParseObstacleIds(_levelText);
  if (!ids) {
    SetText(levelStatusText, "No obstacle id in the list: nothing built");
    return false;
  }
  LevelPtr level = MakeTypedLevel(std::move(*ids));
  // The count is that of the ids kept, not of the pieces typed: "5,x,7" reports 2 obstacles.
  SetText(levelStatusText, fmt::format("Built level {} with {} obstacles", level->levelId, level->obstacleIds.size()));
  // The new level makes the panel manager show the main menu, from where it is raced.
  if (GamePlayManager* race = GamePlayManager::Instance.Get()) race->InitializeLevel(0, level);
  return true;
}

// One pass over the stage templates both looks for the typed id and gathers the known ids for the
// warning. Text that is not a number leaves id empty, so found stays false and the request ends in
// the same refusal as an unknown id.
bool SettingsPanel::RequestPractice() {
  std::optional<int32_t> id = tuning_text::ParseInt(_practiceText);
  std::vector<int> known;
  bool found = false;
  if (LevelManager* levels = LevelManager::Instance.Get())
    for (const auto& ref : levels->templates.stages)
      if (const StageScript* stage = ref.Get()) {
        known.push_back(stage->stageId);
        found = found || (id && stage->stageId == *id);
      }
  if (!found) {
    std::sort(known.begin(), known.end());
    std::string list;
    // The separator goes in front of each id but the first, so the sorted ids 3, 5 and 7 become
    // "3, 5, 7".
    for (int k : known) list += (list.empty() ? "" : ", ") + std::to_string(k);
    engine::Log::Warning("Practice: \"{}\" is not the id of an obstacle stage (they are {}); no practice", _practiceText,
                         list);
    SetText(practiceStatusText, fmt::format("No obstacle stage \"{}\": no practice", tuning_text::Trim(_practiceText)));
    return false;
  }
  // Reading id is valid here, because found becomes true only when id holds a number. The status
  // is written before the event, whose listener may replace the game.
  SetText(practiceStatusText, fmt::format("Practice of stage {}", *id));
  OnPracticeRequested.Invoke(*id);
  return true;
}

// The panel change is asked for first and the level initialized after it, because a new level
// makes the panel manager show the main menu; the other way round, the request for the previous
// panel would come last. The level is initialized only when both managers exist, as one supplies
// the data and the other takes it.
void SettingsPanel::Close() {
  if (UiManager* ui = UiManager::Instance.Get()) ui->ShowPanel(UiPanelType::Previous);
  GamePlayManager* race = GamePlayManager::Instance.Get();
  GameManager* game = GameManager::Instance.Get();
  if (race && game) race->InitializeLevel(0, game->GetCurrentLevelData());
}

}  // namespace GameUI
