// The panel manager and the menu as the game assembles them: panel switching, the nickname field,
// the store buttons, the terms overlay and a tap on the menu starting a race.
#include "ui/game_play_ui.h"
#include "ui/searching_ui.h"
#include "ui/ui_manager.h"

#include <gtest/gtest.h>

#include "core/game_manager.h"
#include "core/game_scene.h"
#include "core/persisted_keys.h"
#include "engine/app/engine.h"
#include "engine/input/scripted_input.h"
#include "engine/render/platform.h"
#include "engine/store/key_value_store.h"
#include "engine/time/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "race/game_play_manager.h"
#include "race/race_scene.h"
#include "ui/main_menu_ui.h"

namespace {

using At = engine::ScriptedInput::At;
using GameUI::UiPanelType;

// Plays the assembled game scene without a window, feeding it scripted taps and keys and then
// reading panels, menu fields and stored values. A test first calls Launch, which builds a new
// engine with an in-memory store and runs it past the loading overlay. Input is then scheduled on
// script_ for coming frames and takes effect only as Step runs them. Ui and Menu reach the live
// objects through the manager's static instance, so they need Launch first.
class UiManagerTest : public ::testing::Test {
 protected:
  void Launch(int acceptTerm = 0) {
    // The old engine goes first; assignment alone would build the new one while the old one still
    // existed.
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
    engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
    // Stored before the scene loads, so the terms overlay can go by it; 0 writes nothing and
    // leaves the key absent.
    if (acceptTerm) persisted::AcceptTerm.Write(acceptTerm);
    engine::PlatformSystems systems = engine::AddHeadlessSystems(*engine_);
    script_ = &systems.input->AddSource(std::make_unique<engine::ScriptedInput>());
    LoadGameScene(engine_->GetScene(), {{}, {}, {"BonusLevelOn=0"}, {}}, {});
    Step(4 * 60);  // past the loading overlay
  }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) engine_->RunFrame();
  }
  GameUI::UiManager& Ui() { return *GameUI::UiManager::Instance.Get(); }
  GameUI::MainMenuUi& Menu() { return *Ui().mainMenuUi.Get(); }
  engine::Vec2 CentreOf(const engine::ui::Element& e) { return e.ScreenRect().Center(); }
  void Tap(engine::Vec2 p) {
    // The current frame has already run, so the tap is booked for the next; Step(2) runs that one
    // and one more.
    script_->Tap(At::Frame(engine::Time::FrameCount() + 1), p);
    Step(2);
  }
  // Visible means fully opaque and catching taps; a panel without a canvas group, or partway
  // through a fade, does not count.
  bool Visible(UiPanelType type) {
    const engine::ui::CanvasGroup* g = Ui().Panel(type)->root->GroupIfAny();
    return g && g->alpha == 1 && g->blocksRaycasts;
  }

  std::unique_ptr<engine::Engine> engine_;
  engine::ScriptedInput* script_ = nullptr;
};

}  // namespace

TEST_F(UiManagerTest, SettingsThenPreviousReturnsAndTheSamePanelTwiceIsItsOwnPrevious) {
  Launch(1);
  Ui().ShowPanel(UiPanelType::Settings);
  EXPECT_TRUE(Visible(UiPanelType::Settings));
  // Previous is a request, not a panel: it returns to MainPanel and makes Settings the new
  // previous one.
  Ui().ShowPanel(UiPanelType::Previous);
  EXPECT_EQ(Ui().CurrentPanel(), UiPanelType::MainPanel);
  EXPECT_EQ(Ui().PreviousPanel(), UiPanelType::Settings);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Visible(static_cast<UiPanelType>(i)), i == 0) << i;

  Ui().ShowPanel(UiPanelType::LevelCompleted);
  // Showing the open panel again replaces the remembered MainPanel, so Previous then stays on
  // LevelCompleted.
  Ui().ShowPanel(UiPanelType::LevelCompleted);
  EXPECT_EQ(Ui().PreviousPanel(), UiPanelType::LevelCompleted);
  Ui().ShowPanel(UiPanelType::Previous);
  EXPECT_EQ(Ui().CurrentPanel(), UiPanelType::LevelCompleted);
  EXPECT_TRUE(Visible(UiPanelType::LevelCompleted));
}

TEST_F(UiManagerTest, AnEmptyNicknameEntryShowsTheDefaultName) {
  Launch(1);
  engine::ui::InputField& field = *Menu().nickNameInputField;
  Tap(CentreOf(field.Owner()));
  ASSERT_TRUE(field.IsFocused());
  // n is fixed up front because the text shrinks with each press. It counts bytes, and a UTF-8
  // character has at least one, so n presses are enough.
  for (size_t i = 0, n = field.GetText().size(); i < n; ++i) {
    script_->KeyDown(At::Frame(engine::Time::FrameCount() + 1), engine::KeyCode::Backspace);
    script_->KeyUp(At::Frame(engine::Time::FrameCount() + 2), engine::KeyCode::Backspace);
    Step(2);
  }
  EXPECT_EQ(field.GetText(), "");
  script_->KeyDown(At::Frame(engine::Time::FrameCount() + 1), engine::KeyCode::Return);
  script_->KeyUp(At::Frame(engine::Time::FrameCount() + 2), engine::KeyCode::Return);
  Step(2);
  EXPECT_EQ(field.GetText(), std::string(persisted::Nickname.absent));
  EXPECT_EQ(GameManager::Instance->Nickname(), std::string(persisted::Nickname.absent));

  Tap(CentreOf(field.Owner()));
  // The text arrives a frame before Return ends the editing, and is added after the default name
  // already in the field.
  script_->Type(At::Frame(engine::Time::FrameCount() + 1), "Zo\xC3\xAB\xE2\x80\x99s");
  script_->KeyDown(At::Frame(engine::Time::FrameCount() + 2), engine::KeyCode::Return);
  Step(3);
  EXPECT_EQ(GameManager::Instance->Nickname(), std::string(persisted::Nickname.absent) + "Zo\xC3\xAB\xE2\x80\x99s");
}

TEST_F(UiManagerTest, TheStoreCoversTheMenuAndClosingRestoresIt) {
  Launch(1);
  Tap(CentreOf(Menu().openStoreButton->Owner()));
  const engine::ui::CanvasGroup* menu = Menu().mainPanel->GroupIfAny();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->alpha, 0);
  EXPECT_FALSE(menu->interactable);
  EXPECT_FALSE(menu->blocksRaycasts);
  // A tap on the store does not start a race through the menu's area under it.
  Tap({540, 1700});
  // A started race would have moved on to SearchPanel; the store itself opens without changing the
  // current panel.
  EXPECT_EQ(Ui().CurrentPanel(), UiPanelType::MainPanel);
  Tap(CentreOf(Menu().closeStoreButton->Owner()));
  EXPECT_EQ(menu->alpha, 1);
  EXPECT_TRUE(menu->interactable);
  EXPECT_TRUE(menu->blocksRaycasts);
}

TEST_F(UiManagerTest, ATapOnTheMenuStartsTheSearchAndTheCountdownStartsTheRace) {
  Launch(1);
  GamePlayManager* race = GamePlayManager::Instance.Get();
  Tap({540, 700});
  EXPECT_EQ(Ui().CurrentPanel(), UiPanelType::SearchPanel);
  EXPECT_FALSE(race->isGameStarted);
  // The search waits 0.5 to 0.8 s twice per opponent and 0.8 s at the end; four pictures of
  // 0.75 s count down.
  const int opponents = race->GetActivePlayerCount() - 1;
  // The waits are random, so the longest are assumed: 3 opponents would give 3 * 2 * 0.8 + 0.8 + 4
  // * 0.75 = 8.6 s, about 516 frames, plus ten to spare.
  const float longest = opponents * 2 * GameUI::SearchingUi::kMaxWait + GameUI::SearchingUi::kFinalWait +
                        4 * GameUI::GamePlayUi::kStepSeconds;
  Step(static_cast<int>(longest * 60) + 10);
  EXPECT_EQ(Ui().CurrentPanel(), UiPanelType::GamePlay);
  EXPECT_TRUE(race->isGameStarted);
}

TEST_F(UiManagerTest, TheTermsShowUntilAcceptedAndOnlyAOneCountsAsAccepted) {
  for (int stored : {0, 2, 1}) {
    SCOPED_TRACE(stored);
    Launch(stored);
    // Find sees active objects only: the overlay is found exactly while it shows.
    EXPECT_EQ(engine_->GetScene().Find("TermPanel") != nullptr, stored != 1);
  }
  Launch(0);
  // Fetched while the overlay is active, since Find no longer returns it after the tap; accepting
  // deactivates the object, so the pointer can still be asked.
  engine::GameObject* terms = engine_->GetScene().Find("TermPanel");
  auto* canvas = terms->GetComponent<engine::ui::Canvas>();
  engine::ui::Element* accept = canvas->Root().Find("Terms/card/accept");
  ASSERT_NE(accept, nullptr);
  Tap(CentreOf(*accept));
  EXPECT_FALSE(terms->ActiveSelf());
  EXPECT_EQ(engine_->GetScene().Find("TermPanel"), nullptr);
  EXPECT_EQ(persisted::AcceptTerm.Read(), 1);
}
