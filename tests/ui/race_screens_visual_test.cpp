// The race screens drawn by the GLES renderer through SDL's offscreen driver, in a game played by
// the autoplay: the search with three named racers, the countdown, the race HUD with the leader bar
// and level bar, a won and a lost result, and the bonus loading screen (shown from the test). Each
// picture is written beside the test binary (docs/images holds copies) and checked where it matters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "core/game_finish_state.h"
#include "core/game_scene.h"
#include "core/persisted_keys.h"
#include "core/season_manager.h"
#include "drivers/autoplay.h"
#include "engine/app/engine.h"
#include "engine/render/platform.h"
#include "engine/render/screen_capture.h"
#include "engine/store/key_value_store.h"
#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/element.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "race/actor_controller_base.h"
#include "race/game_play_manager.h"
#include "race/race_scene.h"
#include "race/touch_manager.h"
#include "ui/bonus_loading_ui.h"
#include "ui/game_play_ui.h"
#include "ui/leader_bar_manager.h"
#include "ui/level_completed_ui.h"
#include "ui/searching_ui.h"
#include "ui/ui_manager.h"

namespace {

using GameUI::UiPanelType;

class RaceScreensVisualTest : public ::testing::Test {
 protected:
  void Launch() {
    engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
    persisted::AcceptTerm.Write(1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::EngineConfig config;
    config.headless = true;  // fixed frame times; the window still draws
    engine_ = std::make_unique<engine::Engine>(config);
    engine::WindowConfig wc;
    wc.title = "race screens visual test";
    wc.scale = 0.5f;
    std::string error;
    if (!engine::AddWindowedSystems(*engine_, wc, &error).window) GTEST_SKIP() << "no GL context: " << error;
    engine::Random::InitState(7);
    GameStartOptions options;
    options.tunes = {"BonusLevelOn=0"};
    LoadGameScene(engine_->GetScene(), options, [](engine::Scene& scene) {
      AutoplayOptions autoplay;
      autoplay.seasons = 5;
      scene.CreateObject("Autoplay").AddComponent<RaceAutoplay>(autoplay);
    });
    engine_->RunFrame();  // the managers claim their instances
    ASSERT_NE(GameUI::UiManager::Instance.Get(), nullptr);
  }
  void TearDown() override {
    if (engine_) engine_->GetScene().Clear();
  }
  /// Runs frames until `ready` holds (at most `seconds`), then captures the next frame.
  // The frames in between draw the panels only (the 3D view is what costs on a software renderer).
  engine::Image CaptureWhen(const std::function<bool()>& ready, float seconds, const char* file) {
    SetCamerasEnabled(false);
    for (int i = 0; i < static_cast<int>(seconds * 60) && !ready(); ++i) engine_->RunFrame();
    SetCamerasEnabled(true);
    EXPECT_TRUE(ready()) << file;
    engine::Image shot;
    engine::ScreenCapture::Request([&](const engine::Image& img) { shot = img; });
    engine_->RunFrame();
    shot.WritePng(std::string(RACE_TEST_OUTPUT_DIR "/") + file);
    return shot;
  }
  static void SetCamerasEnabled(bool enabled) {
    for (engine::Camera* camera : {Race().gameCamera.Get(), Race().bonusLevelCamera.Get()})
      if (camera) camera->SetEnabled(enabled);
  }
  static GameUI::UiManager& Ui() { return *GameUI::UiManager::Instance; }
  static GamePlayManager& Race() { return *GamePlayManager::Instance; }

  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace

TEST_F(RaceScreensVisualTest, TheRaceScreensOfASeededRun) {
  Launch();
  if (IsSkipped()) return;
  // Seasons 1 and 2 race one opponent; season 3 brings two.
  GameUI::SearchingUi& search = *Ui().searchingUi;
  CaptureWhen([&] { return Ui().CurrentPanel() == UiPanelType::SearchPanel && search.ShownRacers() == 3; }, 400,
              "search.png");
  EXPECT_EQ(Race().GetActivePlayerCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(search.players[static_cast<size_t>(i)]->Owner().ActiveSelf()) << i;
    EXPECT_FALSE(search.players[static_cast<size_t>(i)]->GetText().empty()) << i;
  }
  EXPECT_EQ(search.searchingText->GetText(), "Searching for Other Players..");

  GameUI::GamePlayUi& hud = *Ui().gamePlayUi;
  int frames = 0;
  CaptureWhen([&] { return Ui().CurrentPanel() == UiPanelType::GamePlay && ++frames > 20; }, 10, "countdown.png");
  EXPECT_TRUE(hud.countDownImage->Owner().ActiveSelf());
  EXPECT_FALSE(Race().isGameStarted) << "the race waits for the end of the countdown";

  ActorControllerBase* player = Race().actors.front().Get();
  CaptureWhen([&] { return Race().isGameStarted && player->GetCompletedPathRatio() > 0.35f; }, 120, "race_hud.png");
  GameUI::LeaderBarManager& leaders = *GameUI::LeaderBarManager::Instance;
  EXPECT_NEAR(leaders.playerSlider->Value(), player->GetCompletedPathRatio(), 0.05f);
  EXPECT_TRUE(leaders.aiSlider2->Owner().ActiveSelf()) << "three racers, three sliders";
  EXPECT_NE(leaders.aiFaceImage1->GetColor(), engine::Color::White()) << "the opponent's shirt colour";
  EXPECT_GT(hud.levelBarImage->FillAmount(), 0.3f);

  // Results until one of each kind has been seen.
  GameUI::LevelCompletedUi& results = *Ui().levelCompletedUi;
  bool won = false, lost = false;
  for (int result = 0; result < 6 && !(won && lost); ++result) {
    engine::Image shot = CaptureWhen(
        [&] { return Ui().CurrentPanel() == UiPanelType::LevelCompleted && results.ButtonsShown(); }, 200, "result.png");
    const bool failed = SeasonManager::Instance().GameFinishState == GameFinishState::Failed;
    EXPECT_EQ(results.tryAgainButton->Owner().ActiveSelf(), failed) << "a plain retry on the season's first stage";
    EXPECT_FALSE(results.tryAgainWithVideoButton->Owner().ActiveSelf()) << "no video without the ads";
    EXPECT_EQ(results.nextLevelButton->Owner().ActiveSelf() || results.completeSeasonButton->Owner().ActiveSelf(), !failed);
    if (failed && !lost) {
      lost = true;
      const int last = Race().GetActivePlayerCount() - 1;
      const GameUI::LeaderboardItem& row = results.leaderboardPanel.leaderBoardItems[static_cast<size_t>(last)];
      EXPECT_TRUE(row.skullImage->ActiveSelf());
      for (int i = 0; i < 31; ++i) engine_->RunFrame();
      EXPECT_EQ(row.strikeThrough->FillAmount(), 1.0f) << "drawn in over 0.5 s";
      CaptureWhen([] { return true; }, 0, "result_lost.png");
    } else if (!failed && !won) {
      won = true;
      shot.WritePng(RACE_TEST_OUTPUT_DIR "/result_won.png");  // the autoplay presses its choice at once
    }
    if (won && lost) break;
    CaptureWhen([&] { return Race().isGameStarted && Ui().CurrentPanel() == UiPanelType::GamePlay; }, 30,
                "next_race.png");
    if (won && !lost) {
      // The next race without a finger on the screen: the opponents finish, the player is last.
      engine::GameObject* autoplay = engine_->GetScene().Find("Autoplay");
      ASSERT_NE(autoplay, nullptr);
      autoplay->SetActive(false);
      ToolScripts::TouchManager::Instance->onTouchEnded.Invoke(ToolScripts::TouchManager::Instance->Touch());
    }
  }
  EXPECT_TRUE(won);
  EXPECT_TRUE(lost);

  Ui().ShowPanel(UiPanelType::BonusLoading);
  frames = 0;
  CaptureWhen([&] { return ++frames >= 90; }, 2, "bonus_loading.png");
  GameUI::BonusLoadingUi& bonus = *Ui().bonusLoadingUi;
  EXPECT_EQ(bonus.loadingBar->Transform().sizeDelta.x, 700.0f) << "full after 1 s";
  EXPECT_FLOAT_EQ(bonus.bonusLetters.front()->Transform().scale, 1.0f);
}
