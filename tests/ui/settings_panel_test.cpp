// The settings and tuning panel as the game assembles it: the gear button, the typed level and its
// bad input, the level picker's ends, the AI slider, the colour targets, closing onto a fresh
// level, the custom-level toggle, the refresh at a panel switch, the stored player settings, the
// ghost toggle and the practice of a typed obstacle stage.
#include "ui/settings_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "audio/game_sounds.h"
#include "core/firebase_controller.h"
#include "core/game_manager.h"
#include "core/game_scene.h"
#include "core/persisted_keys.h"
#include "engine/app/engine.h"
#include "engine/core/log.h"
#include "engine/input/scripted_input.h"
#include "engine/render/material.h"
#include "engine/render/platform.h"
#include "engine/store/key_value_store.h"
#include "engine/time/time.h"
#include "engine/ui/button.h"
#include "engine/ui/color_picker.h"
#include "engine/ui/element.h"
#include "engine/ui/font.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/toggle.h"
#include "race/ai_controller.h"
#include "race/game_play_manager.h"
#include "levels/level_manager.h"
#include "levels/stage_script.h"
#include "race/race_scene.h"
#include "replay/ghost_settings.h"
#include "ui/colour_marks.h"
#include "ui/leader_bar_manager.h"
#include "ui/main_menu_ui.h"
#include "ui/theme_manager.h"
#include "ui/ui_manager.h"

namespace {

using At = engine::ScriptedInput::At;
using GameUI::SettingsPanel;
using GameUI::UiPanelType;

// Collects the warnings logged while it lives by taking the place of the log's sink. The sink's
// lambda holds this object's address, so it must stay where it was made, and nested ones must end
// in reverse order, or an old sink is put back too late.
class WarningLog {
 public:
  WarningLog() {
    // SetSink hands back the sink it replaces, which the destructor needs. Until then nothing is
    // passed on to it: warnings are kept here and lines of other levels are dropped.
    old_ = engine::Log::SetSink([this](engine::LogLevel level, std::string_view line) {
      if (level == engine::LogLevel::Warning) lines.emplace_back(line);
    });
  }
  ~WarningLog() { engine::Log::SetSink(old_); }
  // Matches a part of a line, so a test names only the words it cares about; an empty part would
  // match the first line there is.
  bool Has(std::string_view part) const {
    for (const std::string& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;

 private:
  engine::Log::Sink old_;
};

// Runs the parser alone, without an engine. Each row gives the text, the ids expected from it and
// the warnings it must cause.
TEST(TypedLevelTest, BadPiecesAreSkippedAndAListWithoutIdsBuildsNothing) {
  struct Case {
    const char* text;
    // nullopt stands for "no level"; it does not compare equal to an empty vector, so a parser
    // that returned an empty list would fail the last two rows.
    std::optional<std::vector<int32_t>> ids;
    // Each part must occur in some warning; an empty list means that no warning at all may be
    // logged.
    std::vector<const char*> warned;
  };
  // In "3.5,-2,99999999999" only -2 is kept: 3.5 is no whole number and 99999999999 is beyond the
  // int32 limit of 2147483647, while a negative number reads as an id. Spaces and tabs around a
  // piece do no harm, and an empty piece is skipped with a warning.
  const Case cases[] = {
      {"5,12,7", std::vector<int32_t>{5, 12, 7}, {}},
      {" 5 , 12 ,\t7 ", std::vector<int32_t>{5, 12, 7}, {}},
      {"5,x,7", std::vector<int32_t>{5, 7}, {"\"x\""}},
      {"5,,7,", std::vector<int32_t>{5, 7}, {"\"\""}},
      {"3.5,-2,99999999999", std::vector<int32_t>{-2}, {"\"3.5\"", "\"99999999999\""}},
      {"", std::nullopt, {"no level is built"}},
      {"a, b", std::nullopt, {"\"a\"", "\"b\"", "no level is built"}},
  };
  for (const Case& c : cases) {
    // A new log for each row, so a warning from an earlier row cannot satisfy a later one.
    WarningLog log;
    EXPECT_EQ(SettingsPanel::ParseObstacleIds(c.text), c.ids) << c.text;
    for (const char* w : c.warned) EXPECT_TRUE(log.Has(w)) << c.text << " should warn about " << w;
    if (c.warned.empty()) {
      // The message is put together only when the expectation fails, and then lines has a first
      // entry, so front() is not reached on an empty vector.
      EXPECT_TRUE(log.lines.empty()) << c.text << ": " << log.lines.front();
    }
  }
}

// The ids are drawn at random from -1000 to -501, both included, which makes 500 values. The set
// gathers what 2000 draws produced, so the ends can be checked after the loop.
TEST(TypedLevelTest, ATypedLevelIsNormalWithANegativeIdOfItsOwnRange) {
  std::set<int32_t> ids;
  for (int i = 0; i < 2000; ++i) {
    LevelPtr level = SettingsPanel::MakeTypedLevel({5, 12, 7});
    ASSERT_GE(level->levelId, -1000);
    ASSERT_LE(level->levelId, -501);
    ids.insert(level->levelId);
    EXPECT_EQ(level->obstacleIds, (std::vector<int32_t>{5, 12, 7}));
    EXPECT_EQ(level->levelType, LevelType::NormalLevel);
  }
  EXPECT_TRUE(ids.count(-1000) && ids.count(-501)) << "both ends are drawn";
}

// Runs the whole game headless and plays it through scripted taps and keys. Each test calls Launch
// itself, because some change settings before the panel opens and some launch a second time on the
// same store.
class SettingsPanelTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The engine goes first, so no scene object is left running when the values below are put
    // back.
    engine_.reset();
    // These tuning values are statics and outlive the engine. Without the reset, a speed of 5 or a
    // mistake rate of 0.15 set by one test would reach the next test in the same process.
    GamePlayManager::GlobalSpeedMultiplier = 1.0f;
    GamePlayManager::StartStageFrom = -1;
    GamePlayManager::OpponentCount = -1;
    FirebaseController::UseFormerAiSystem = false;
    FirebaseController::MathpowerOfAiPower = 2.0f;
    AI::AIController::DefaultAiMistakeRate = 0.1f;
    AI::AIController::MinAiMistakeRate = 0.1f;
  }
  // Starts the game anew. With freshStore false the store of the launch before stays installed,
  // which is how a test imitates closing and reopening the game.
  void Launch(bool freshStore = true) {
    // Assigning alone would build the new engine while the old one still exists; the reset ends
    // the old game and its scene first.
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
    if (freshStore) {
      // An in-memory store starts empty and leaves nothing on disk. It is installed, and the terms
      // marked as accepted, before the scene loads, so the game finds both when it starts.
      engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
      persisted::AcceptTerm.Write(1);
    }
    engine::PlatformSystems systems = engine::AddHeadlessSystems(*engine_);
    script_ = &systems.input->AddSource(std::make_unique<engine::ScriptedInput>());
    GameStartOptions options;
    options.tunes = {"BonusLevelOn=0"};
    LoadGameScene(engine_->GetScene(), options, {});
    Step(4 * 60);  // past the loading overlay
    // Subscribed only after the start-up frames, so a level built during the launch is not counted
    // and the tests can expect built_ to start empty. A second Launch does not clear the vector.
    levels_ = GamePlayManager::Instance->onLevelInitialized.Subscribe([this](LevelPtr level) { built_.push_back(level); });
  }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) engine_->RunFrame();
  }
  // These accessors look the instance up on every call, so after a second Launch they give the new
  // game's objects. A reference kept from before it belongs to the game that is gone.
  GameUI::UiManager& Ui() { return *GameUI::UiManager::Instance.Get(); }
  SettingsPanel& Panel() { return *Ui().settingsPanel.Get(); }
  GameManager& Game() { return *GameManager::Instance.Get(); }
  // Scrolls the panel's list until `e` is inside its view, as a player would drag it there.
  void Reveal(const engine::ui::Element& e) {
    engine::ui::Element* view = Panel().root->Find("scroll");
    auto* scroll = view ? view->Get<engine::ui::ScrollView>() : nullptr;
    bool inside = false;
    // Climbs the parents to learn whether the element lies in the scrolled list. One that does
    // not, such as the main menu's gear, is left where it is by the early return.
    for (const engine::ui::Element* p = e.Parent(); p; p = p->Parent()) inside = inside || p == view;
    if (!scroll || !inside) return;
    // Tries nine positions, 0, 0.125 and so on to 1. The step is exact in binary, so the loop does
    // reach 1.0. A frame runs after each move so that the rectangles read next are the moved ones.
    for (float at = 0; at <= 1.0f; at += 0.125f) {
      scroll->SetNormalizedPosition(at);
      Step(1);
      const engine::ui::Rect r = view->ScreenRect(), own = e.ScreenRect();
      // Only the vertical extent counts, and the element must fit whole; one taller than the view
      // would never pass.
      if (own.y >= r.y && own.YMax() <= r.YMax()) return;
    }
    ADD_FAILURE() << e.Name() << " cannot be scrolled into view";
  }
  // Reveal runs frames and may move the element, so it comes before the frame count and the
  // rectangle are read. The tap is set for the next frame; the second step gives its effects a
  // frame to show.
  void Tap(const engine::ui::Element& e) {
    Reveal(e);
    script_->Tap(At::Frame(engine::Time::FrameCount() + 1), e.ScreenRect().Center());
    Step(2);
  }
  // Goes through the real gear button, so the main menu must be showing. The ASSERT leaves only
  // this helper: the calling test goes on after a failure.
  void Open() {
    Tap(Ui().mainMenuUi->root->Find("mainPanel/openSettings")->Get<engine::ui::Button>()->Owner());
    ASSERT_EQ(Ui().CurrentPanel(), UiPanelType::Settings) << "the gear opens the settings";
  }
  void TypeLevel(const std::string& text) { TypeInto(*Panel().levelDataInputField, text); }
  // The tap gives the field the focus, the text follows a frame later and Return a frame after
  // that, so the key cannot overtake the text. Typing adds to what the field already holds; a test
  // that wants only its own text clears the field first.
  void TypeInto(engine::ui::InputField& field, const std::string& text) {
    Tap(field.Owner());
    script_->Type(At::Frame(engine::Time::FrameCount() + 1), text);
    script_->KeyDown(At::Frame(engine::Time::FrameCount() + 2), engine::KeyCode::Return);
    Step(3);
  }
  std::string TextOf(const engine::ui::Text* t) { return t ? t->GetText() : "<none>"; }

  std::unique_ptr<engine::Engine> engine_;
  // Borrowed: the input system owns the source, so the pointer is good only until the engine is
  // reset, and Launch sets it again.
  engine::ScriptedInput* script_ = nullptr;
  engine::Subscription levels_;
  // The levels announced since Launch, oldest first.
  std::vector<LevelPtr> built_;
};

TEST_F(SettingsPanelTest, ATypedLevelIsBuiltInOrderAndBadInputBuildsOnlyWhatReads) {
  Launch();
  Open();
  // Ids from the first level of the catalogue are used, so the typed level consists of obstacles
  // the game has.
  const std::vector<int32_t>& known = Game().allLevels.at(0)->obstacleIds;
  ASSERT_GE(known.size(), 2u);
  // Reversed, with one id twice and uneven spaces: from ids 5 and 12 this makes "12, 5,  12". A
  // build that sorted the list or dropped duplicates would not match.
  const std::string typed = std::to_string(known[1]) + ", " + std::to_string(known[0]) + ",  " + std::to_string(known[1]);
  TypeLevel(typed);
  Tap(Panel().createLevelButton->Owner());
  ASSERT_EQ(built_.size(), 1u);
  EXPECT_EQ(built_[0]->obstacleIds, (std::vector<int32_t>{known[1], known[0], known[1]}));
  EXPECT_GE(built_[0]->levelId, -1000);
  EXPECT_LE(built_[0]->levelId, -501);
  EXPECT_EQ(Ui().CurrentPanel(), UiPanelType::MainPanel) << "a new level shows the menu, ready to race it";

  // The field keeps its text while the panel is closed. With the ids above, "12, 5,  12" becomes
  // "12, 5,  12x", and only 12 and 5 are left to build.
  Open();
  {
    WarningLog log;
    TypeLevel("x");  // appended: "<ids>x" -> the last piece no longer reads
    Tap(Panel().createLevelButton->Owner());
    ASSERT_EQ(built_.size(), 2u);
    EXPECT_EQ(built_[1]->obstacleIds, (std::vector<int32_t>{known[1], known[0]}));
    EXPECT_TRUE(log.Has("is not an obstacle id")) << "the bad piece is named";
  }

  Open();
  // Without clearing, "a,b" would be added to the old list, whose good ids would still build a
  // level.
  Panel().levelDataInputField->SetText("");
  WarningLog log;
  TypeLevel("a,b");
  Tap(Panel().createLevelButton->Owner());
  // Still the two builds from before, so the failed attempt did not fall back to some other level.
  EXPECT_EQ(built_.size(), 2u) << "nothing is built from a list without ids";
  EXPECT_TRUE(log.Has("no level is built"));
  EXPECT_NE(TextOf(Panel().levelStatusText).find("nothing built"), std::string::npos) << "the panel says so";
}

// The picker counts from 0 and its label from 1. Pressing back on the first level must stay at 0,
// and pressing on past the end must stay at the last index.
TEST_F(SettingsPanelTest, TheLevelPickerStaysInTheCatalogue) {
  Launch();
  Open();
  const int count = static_cast<int>(Game().allLevels.size());
  ASSERT_GT(count, 1);
  EXPECT_EQ(TextOf(Panel().levelText), "Level 1");
  Tap(Panel().prevButton->Owner());
  EXPECT_EQ(Panel().currentSelectedLevel, 0);
  Tap(Panel().nextButton->Owner());
  EXPECT_EQ(Panel().currentSelectedLevel, 1);
  EXPECT_EQ(GamePlayManager::Instance->currentLevelForSettingsPanel, 1);
  // Invokes the handler directly, which spares the frames of a tap. With 10 levels, 12 presses
  // from index 1 would lead to 13; the index has to stop at 9, labelled "Level 10".
  for (int i = 0; i < count + 2; ++i) Panel().nextButton->onClick.Invoke();
  EXPECT_EQ(Panel().currentSelectedLevel, count - 1);
  EXPECT_EQ(TextOf(Panel().levelText), "Level " + std::to_string(count));
}

TEST_F(SettingsPanelTest, TheAiSliderShowsAndStoresTheTruncatedStrength) {
  Launch();
  Open();
  // 37.6 tells cutting off from rounding, which would give 38. No frame runs before the checks, so
  // the label, the live value and the stored one must all change within SetValue.
  Panel().aiSlider->SetValue(37.6f);
  EXPECT_EQ(TextOf(Panel().aiInfo), "Current AI Level: 37");
  EXPECT_EQ(GamePlayManager::AiPower(), 37);
  EXPECT_EQ(engine::Prefs::GetInt("AiPower", -1), 37);
}

TEST_F(SettingsPanelTest, APickedColourGoesToTheFirstTargetThatIsOnOnly) {
  Launch();
  Open();
  Tap(Panel().openColorsButton->Owner());
  ThemeManager& themes = *ThemeManager::Instance.Get();
  // A copy taken before any edit; the checks below compare the live colours with it to show which
  // of them changed.
  const ThemeColorSet before = themes.LiveColors();
  const engine::Color skyTopBefore = themes.skyBoxMaterial->GetColor("_SkyColor");
  // The colour goes to the first target that is on, so the sky's top is switched off here to keep
  // it from taking the pick.
  Panel().skyBoxTop->SetIsOn(false);
  Tap(Panel().waterMain->Owner());
  EXPECT_TRUE(Panel().waterMain->IsOn());
  // Switching a target on shows its live colour and changes nothing.
  const engine::Color shown = Panel().colorPicker->CurrentColor();
  EXPECT_NEAR(shown.r, before.waterMain.r, 1e-4f);
  EXPECT_NEAR(shown.b, before.waterMain.b, 1e-4f);
  // The test does not switch the water off itself, yet the pick further down must reach the
  // horizon and leave the water as it was.
  Tap(Panel().skyBoxMid->Owner());
  EXPECT_TRUE(Panel().skyBoxMid->IsOn());
  EXPECT_EQ(themes.LiveColors().waterMain, before.waterMain) << "moving the picker to the horizon wrote nothing";

  // A press on the picker's square: the new colour goes to the horizon only.
  engine::ui::Rect square = Panel().colorPicker->SaturationValueArea()->ScreenRect();
  // Saturation grows to the right and brightness upwards, so this point is a strong, dark shade of
  // the current hue. On a square 400 wide starting at x = 100 the press lands at x = 460.
  script_->Tap(At::Frame(engine::Time::FrameCount() + 1), {square.x + square.width * 0.9f, square.y + square.height * 0.3f});
  Step(2);
  const ThemeColorSet after = themes.LiveColors();
  EXPECT_EQ(after.skyBoxMid, Panel().colorPicker->CurrentColor());
  EXPECT_NE(after.skyBoxMid, before.skyBoxMid);
  EXPECT_EQ(after.waterMain, before.waterMain);
  EXPECT_EQ(after.skyBoxTop, before.skyBoxTop);
  // The sky's material holds a colour of its own beside the theme set, so it is checked as well.
  EXPECT_EQ(themes.skyBoxMaterial->GetColor("_SkyColor"), skyTopBefore);

  // Keeping the edited set adds it to the themes.
  const size_t count = themes.themes.size();
  Tap(Panel().keepThemeButton->Owner());
  ASSERT_EQ(themes.themes.size(), count + 1);
  // The kept set is appended, so the new theme is the last one.
  EXPECT_EQ(themes.themes.back().themeColorSet.skyBoxMid, after.skyBoxMid);
}

TEST_F(SettingsPanelTest, ClosingFromAnyPanelEndsOnTheMenuWithANewLevel) {
  Launch();
  // Pairs each starting panel with one of the two close buttons. Opened from the results, the
  // settings must still close to the menu and not back to the results.
  for (UiPanelType from : {UiPanelType::MainPanel, UiPanelType::LevelCompleted}) {
    Ui().ShowPanel(from);
    Ui().ShowPanel(UiPanelType::Settings);
    // Counted after the settings are open, so only the build caused by closing them is measured.
    const size_t builds = built_.size();
    Tap(from == UiPanelType::MainPanel ? Panel().closeSettingsPanel->Owner() : Panel().closeSettings2Panel->Owner());
    EXPECT_EQ(Ui().CurrentPanel(), UiPanelType::MainPanel) << static_cast<int>(from);
    ASSERT_EQ(built_.size(), builds + 1);
    EXPECT_EQ(built_.back(), Game().GetCurrentLevelData());
  }
}

TEST_F(SettingsPanelTest, TheCustomLevelToggleReplacesEveryInitialization) {
  Launch();
  Open();
  Tap(Panel().nextButton->Owner());
  Tap(Panel().nextButton->Owner());
  // Two presses from index 0 lead to index 2, the level that must now stand in for any other.
  LevelPtr picked = Game().allLevels.at(2);
  Tap(Panel().useCustomLevelToggle->Owner());
  ASSERT_TRUE(GamePlayManager::Instance->isUseCustomLevel);
  // A valid list of its own, so the typed level would be built here if the toggle did not override
  // it.
  TypeLevel("1,2");
  Tap(Panel().createLevelButton->Owner());
  Open();
  Tap(Panel().closeSettings2Panel->Owner());
  // Exactly two: picking a level, switching the toggle and opening the panel build nothing by
  // themselves.
  ASSERT_EQ(built_.size(), 2u);
  EXPECT_EQ(built_[0], picked) << "the create button's initialization";
  EXPECT_EQ(built_[1], picked) << "the closing's initialization";
  Tap(*Ui().mainMenuUi->root->Find("mainPanel/openSettings"));
  Tap(Panel().useCustomLevelToggle->Owner());
  Tap(Panel().closeSettingsPanel->Owner());
  EXPECT_EQ(built_.back(), Game().GetCurrentLevelData()) << "switched off, the current level is built again";
}

TEST_F(SettingsPanelTest, TheRefreshKeepsLiveValuesTheSlidersDoNotReachAndEditsAiTuning) {
  Launch();
  // Set before the panel opens, because opening copies the live values into the controls. A slider
  // that cut 5 down to its end and reported the change would overwrite the game's value.
  GamePlayManager::GlobalSpeedMultiplier = 5.0f;  // beyond the speed slider's authored end
  FirebaseController::UseFormerAiSystem = true;
  Open();
  EXPECT_FLOAT_EQ(GamePlayManager::GlobalSpeedMultiplier, 5.0f);
  EXPECT_FLOAT_EQ(Panel().globalSpeedMultiplier->Value(), 5.0f);
  EXPECT_TRUE(Panel().isFormerAi->IsOn());
  EXPECT_EQ(Panel().mathPowerofAIpower->GetText(), "2");

  Panel().globalSpeedMultiplier->SetValue(1.5f);
  EXPECT_FLOAT_EQ(GamePlayManager::GlobalSpeedMultiplier, 1.5f);
  Panel().stageSlider->SetValue(2);
  EXPECT_EQ(GamePlayManager::StartStageFrom, 2);
  EXPECT_EQ(TextOf(Panel().stageValue), "2");
  Panel().opponentCountSlider->SetValue(1);
  EXPECT_EQ(GamePlayManager::OpponentCount, 1);

  Tap(Panel().defaultAiMistakeRate->Owner());
  // No Return follows, so the value has to be taken over with each edit. The field starts at
  // "0.1", and the 5 is added at its end.
  script_->Type(At::Frame(engine::Time::FrameCount() + 1), "5");  // "0.15"
  Step(2);
  EXPECT_FLOAT_EQ(AI::AIController::DefaultAiMistakeRate, 0.15f);
  script_->Type(At::Frame(engine::Time::FrameCount() + 1), "x");  // "0.15x" does not read: kept
  Step(2);
  EXPECT_FLOAT_EQ(AI::AIController::DefaultAiMistakeRate, 0.15f);
}

TEST_F(SettingsPanelTest, PlayerSettingsAreStoredAndDriveTheSoundPlayerFromTheNextLaunch) {
  Launch();
  Open();
  // The fresh store leaves sound and vibration on, so one tap each turns them off.
  Tap(Panel().soundToggle->Owner());
  Tap(Panel().vibrationToggle->Owner());
  Panel().musicSlider->SetValue(0.3f);
  GameSounds& sounds = *GameSounds::Instance.Get();
  EXPECT_FALSE(sounds.SoundEnabled());
  EXPECT_FALSE(sounds.VibrationEnabled());
  EXPECT_NEAR(sounds.MusicVolume(), 0.3f, 1e-6f);
  EXPECT_EQ(persisted::SoundOn.Read(), 0);
  EXPECT_EQ(persisted::VibrationOn.Read(), 0);
  // The volume is stored as a whole percentage, 0.3 as 30.
  EXPECT_EQ(persisted::MusicVolume.Read(), 30);
  // A volume of 0 counts as music switched off, and that state too must survive the relaunch
  // below.
  Panel().musicSlider->SetValue(0);
  EXPECT_FALSE(sounds.MusicEnabled());

  Launch(false);  // the same store
  // Fetched again, since the sound player above went with the first engine.
  GameSounds& again = *GameSounds::Instance.Get();
  EXPECT_FALSE(again.SoundEnabled());
  EXPECT_FALSE(again.VibrationEnabled());
  EXPECT_FALSE(again.MusicEnabled());
  // Read without opening the panel: the toggles already follow the store after the launch.
  EXPECT_FALSE(Panel().soundToggle->IsOn());
}

TEST_F(SettingsPanelTest, TheGhostToggleShowsAndStoresWhetherRacesShowTheGhost) {
  Launch();
  Open();
  EXPECT_TRUE(Panel().ghostToggle->IsOn()) << "the ghost is on unless turned off";
  Tap(Panel().ghostToggle->Owner());
  EXPECT_FALSE(replay::GhostSettings::Enabled());
  EXPECT_EQ(replay::GhostSettings::kGhostOn.Read(), 0);

  Launch(false);  // the same store
  // Also read before Open, so the stored choice must reach the toggle at launch and not only at a
  // panel switch.
  EXPECT_FALSE(Panel().ghostToggle->IsOn()) << "the stored choice is shown at the next launch";
  Open();
  Tap(Panel().ghostToggle->Owner());
  EXPECT_TRUE(replay::GhostSettings::Enabled());
}

TEST_F(SettingsPanelTest, APracticeIsAskedForATypedObstacleStageOnly) {
  Launch();
  std::vector<int> asked;
  // The event is static and not tied to one game. The subscription is declared after the vector
  // its handler writes to, so it is destroyed before it.
  engine::Subscription request = SettingsPanel::OnPracticeRequested.Subscribe([&](int id) { asked.push_back(id); });
  const StageScript* obstacle = LevelManager::Instance->templates.stages.at(0).Get();
  ASSERT_NE(obstacle, nullptr);
  const std::string id = std::to_string(obstacle->stageId);
  struct Case {
    std::string typed;
    bool starts;
  };
  // The id of a real obstacle stage starts a practice, with or without spaces around it. The rest
  // must each give the same warning and no request, whether the text is a number without such a
  // stage, a word or nothing.
  const Case cases[] = {
      {id, true},
      {" " + id + " ", true},
      {"1", false},  // the finish stage: no obstacle stage of its own
      {"-3", false},
      {"hammer", false},
      {"", false},
  };
  for (const Case& c : cases) {
    Open();
    // Typing adds to the field, so the text of the row before has to go, and its recorded request
    // with it.
    Panel().practiceStageInput->SetText("");
    asked.clear();
    WarningLog log;
    // The last row types nothing, so the button is pressed on an empty field.
    if (!c.typed.empty()) TypeInto(*Panel().practiceStageInput, c.typed);
    Tap(Panel().practiceButton->Owner());
    std::string status = TextOf(Panel().practiceStatusText);
    if (c.starts) {
      EXPECT_EQ(asked, std::vector<int>{obstacle->stageId}) << "\"" << c.typed << "\"";
      EXPECT_NE(status.find("Practice of stage " + id), std::string::npos) << status;
      EXPECT_TRUE(log.lines.empty()) << "\"" << c.typed << "\": " << log.lines.front();
    } else {
      EXPECT_TRUE(asked.empty()) << "\"" << c.typed << "\" is no obstacle stage";
      EXPECT_TRUE(log.Has("is not the id of an obstacle stage")) << "\"" << c.typed << "\"";
      EXPECT_NE(status.find("no practice"), std::string::npos) << status;
    }
    // Closing leads back to the main menu, where the next row's Open needs the gear.
    Tap(Panel().closeSettingsPanel->Owner());
  }
}

TEST(ColourMarksTest, ColoursThatAreOftenConfusedGetDifferentShapes) {
  using GameUI::ShapeMarkFor;
  const engine::Color red{0.9f, 0.2f, 0.2f}, green{0.2f, 0.75f, 0.3f}, blue{0.2f, 0.5f, 0.9f},
      purple{0.6f, 0.3f, 0.8f}, yellow{0.95f, 0.8f, 0.2f}, white{0.95f, 0.95f, 0.95f}, black{0.1f, 0.1f, 0.1f};
  EXPECT_NE(ShapeMarkFor(red), ShapeMarkFor(green));
  EXPECT_NE(ShapeMarkFor(blue), ShapeMarkFor(purple));
  EXPECT_NE(ShapeMarkFor(yellow), ShapeMarkFor(green));
  // Neither has a hue, so they can be told apart by brightness only.
  EXPECT_NE(ShapeMarkFor(white), ShapeMarkFor(black));
  // The two reds lie on either side of the point where hue wraps round: the first is at 0 degrees,
  // the second at about 357. The band for red has to span that point.
  EXPECT_EQ(ShapeMarkFor(red), ShapeMarkFor({1.0f, 0.1f, 0.15f})) << "a similar colour, the same shape";
}

TEST_F(SettingsPanelTest, WithMarksOnTheLeaderBarFacesCarryTheirShapes) {
  Launch();
  GameUI::LeaderBarManager& bar = *GameUI::LeaderBarManager::Instance.Get();
  const engine::Color red{0.9f, 0.2f, 0.2f}, green{0.2f, 0.75f, 0.3f}, blue{0.2f, 0.5f, 0.9f};
  bar.SetSlidersForStart(true, red, green, blue);
  EXPECT_EQ(bar.playerFaceImage->Owner().Find("mark"), nullptr) << "no marks unless asked for";

  Open();
  Tap(Panel().colorBlindToggle->Owner());
  ASSERT_EQ(persisted::ColorBlindMarks.Read(), 1);
  // Called again because the marks are checked after a new start of the bar, not right after the
  // toggle changes.
  bar.SetSlidersForStart(true, red, green, blue);
  auto shape = [](engine::ui::Image* face) {
    engine::ui::Element* mark = face->Owner().Find("mark");
    // A hidden mark counts as none, so the check holds whether switching off hides the mark or
    // removes it.
    return mark && mark->ActiveSelf() ? mark->GetText()->GetText() : std::string("<none>");
  };
  EXPECT_EQ(shape(bar.playerFaceImage), GameUI::ShapeMarkFor(red));
  EXPECT_EQ(shape(bar.aiFaceImage1), GameUI::ShapeMarkFor(green));
  EXPECT_EQ(shape(bar.aiFaceImage2), GameUI::ShapeMarkFor(blue));

  Tap(Panel().colorBlindToggle->Owner());
  bar.SetSlidersForStart(true, red, green, blue);
  EXPECT_EQ(shape(bar.playerFaceImage), "<none>") << "switched off, the marks go";
}

TEST(ColourMarksTest, TheFontsDrawEveryMarkAndSymbolThePanelsUse) {
  // Six pure hues 60 degrees apart, from red at 0 to magenta at 300, then white and black.
  const std::string marks[] = {std::string(GameUI::ShapeMarkFor({1, 0, 0})),   std::string(GameUI::ShapeMarkFor({1, 1, 0})),
                               std::string(GameUI::ShapeMarkFor({0, 1, 0})),   std::string(GameUI::ShapeMarkFor({0, 1, 1})),
                               std::string(GameUI::ShapeMarkFor({0, 0, 1})),   std::string(GameUI::ShapeMarkFor({1, 0, 1})),
                               std::string(GameUI::ShapeMarkFor({1, 1, 1})),   std::string(GameUI::ShapeMarkFor({0, 0, 0}))};
  // Two colours sharing a shape would leave the set smaller than the array of eight.
  std::set<std::string> distinct(std::begin(marks), std::end(marks));
  EXPECT_EQ(distinct.size(), std::size(marks)) << "each hue band and grey has a shape of its own";
  auto covered = [](const std::shared_ptr<engine::ui::Font>& font, const std::string& text) {
    // NextCodepoint moves i past the character it reads, so the loop has no step of its own. A
    // negative face means that no font has the glyph, and one such character fails the whole text.
    for (size_t i = 0; i < text.size();)
      if (font->GetGlyph(engine::ui::NextCodepoint(text, i)).face < 0) return false;
    return true;
  };
  for (const std::string& m : marks) EXPECT_TRUE(covered(engine::ui::Font::Body(), m)) << m;
  // The gear and the close cross in the body font, the level arrows in the title font.
  EXPECT_TRUE(covered(engine::ui::Font::Body(), "\u2699\u2715"));
  EXPECT_TRUE(covered(engine::ui::Font::Title(), "\u25C0\u25B6"));
}

}  // namespace
