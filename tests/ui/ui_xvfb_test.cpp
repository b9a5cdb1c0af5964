// The game's menu in a real X window: the test re-runs itself under xvfb-run, types a nickname
// into the menu's field with xdotool (stored when Return ends the editing) and clicks the tap
// area, which starts a race. Skipped when xvfb-run or xdotool is missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "core/game_scene.h"
#include "core/persisted_keys.h"
#include "engine/app/engine.h"
#include "engine/render/platform.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/input_field.h"
#include "race/game_play_manager.h"
#include "race/race_scene.h"
#include "ui/main_menu_ui.h"
#include "ui/ui_manager.h"

#include "support/xvfb_rerun.h"

namespace {

constexpr const char* kTitle = "race xvfb menu test";
constexpr float kScale = 0.25f;  // a small window: less to draw per frame

// A logical screen point (origin bottom-left) as window coordinates (origin top-left).
std::string WindowPoint(engine::Vec2 p) {
  return std::to_string(static_cast<int>(p.x * kScale)) + " " + std::to_string(static_cast<int>((1920 - p.y) * kScale));
}

// Runs xdotool commands on the game's window, one after the other, in the background (the test
// keeps stepping frames meanwhile). `type` takes the rest of its command line, so it ends one.
void Xdotool(const std::vector<std::string>& commands) {
  std::string cmd = "(";
  for (const std::string& c : commands)
    cmd += std::string("xdotool search --sync --name '") + kTitle + "' windowfocus --sync %1 " + c + "; ";
  cmd += ") >/dev/null 2>&1 &";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
}

TEST(MenuUnderX, TypingANicknameStoresItAndAClickOnTheMenuStartsARace) {
  if (!testsupport::InsideXvfb()) {
    testsupport::XvfbRerun run = testsupport::RerunUnderXvfb("MenuUnderX.*");
    if (!run.skipReason.empty()) GTEST_SKIP() << run.skipReason;
    ASSERT_EQ(run.status, 0) << "the run inside xvfb failed (its output is above)";
    return;
  }

  engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
  persisted::AcceptTerm.Write(1);
  engine::Engine engine(engine::EngineConfig{});  // fixed frame times; the window still draws
  engine::WindowConfig config;
  config.title = kTitle;
  config.scale = kScale;
  std::string error;
  ASSERT_NE(engine::AddWindowedSystems(engine, config, &error).window, nullptr) << error;
  LoadGameScene(engine.GetScene(), {{}, {}, {"BonusLevelOn=0"}, {}});
  engine.RunFrames(210);  // past the loading overlay (3 s and its 0.3 s fade)
  GameUI::UiManager* ui = GameUI::UiManager::Instance.Get();
  ASSERT_NE(ui, nullptr);
  GameUI::MainMenuUi& menu = *ui->mainMenuUi;
  ASSERT_EQ(ui->CurrentPanel(), GameUI::UiPanelType::MainPanel);

  const std::string old = GameManager::Instance->Nickname();
  Xdotool({"mousemove --window %1 " + WindowPoint(menu.nickNameInputField->Owner().ScreenRect().Center()) +
               " sleep 0.3 click 1 sleep 0.5 key --delay 120 --repeat " + std::to_string(old.size()) + " BackSpace",
           "type --delay 120 'Racer'", "key Return"});
  for (int frame = 0; frame < 3000 && persisted::Nickname.Read() != "Racer"; ++frame) engine.RunFrame();
  EXPECT_EQ(persisted::Nickname.Read(), "Racer");
  EXPECT_EQ(menu.nickNameInputField->GetText(), "Racer");
  EXPECT_FALSE(menu.nickNameInputField->IsFocused());

  GamePlayManager* race = GamePlayManager::Instance.Get();
  Xdotool({"mousemove --window %1 " + WindowPoint({540, 1000}) + " sleep 0.3 click 1"});
  for (int frame = 0; frame < 3000 && !race->isGameStarted; ++frame) engine.RunFrame();
  EXPECT_TRUE(race->isGameStarted) << "the click on the menu started no race";
  EXPECT_EQ(ui->CurrentPanel(), GameUI::UiPanelType::GamePlay);
  engine.GetScene().Clear();
}

}  // namespace
