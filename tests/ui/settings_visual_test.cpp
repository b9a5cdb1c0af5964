// The settings panel and its colour card drawn by the GLES renderer through SDL's offscreen
// driver, over the game as it runs: the picker's square and bar show their gradients, the swatch
// the picked colour, and a colour picked for the horizon shows in the sky behind the panel once it
// closes. The pictures are written beside the test binary (docs/images holds copies).
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/game_scene.h"
#include "core/persisted_keys.h"
#include "engine/app/engine.h"
#include "engine/render/platform.h"
#include "engine/render/screen_capture.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/color_picker.h"
#include "engine/ui/toggle.h"
#include "race/race_scene.h"
#include "support/colour_checks.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/leader_bar_manager.h"
#include "ui/settings_panel.h"
#include "ui/ui_manager.h"

namespace {

using engine::Color;
using testsupport::Distance;

constexpr float kScale = 0.5f;

class SettingsVisualTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
    persisted::AcceptTerm.Write(1);
    engine::EngineConfig config;
    config.headless = true;
    engine_ = std::make_unique<engine::Engine>(config);
    engine::WindowConfig wc;
    wc.title = "settings visual test";
    wc.scale = kScale;
    std::string error;
    if (!engine::AddWindowedSystems(*engine_, wc, &error).window) GTEST_SKIP() << "no GL context: " << error;
    GameStartOptions options;
    options.tunes = {"BonusLevelOn=0"};
    LoadGameScene(engine_->GetScene(), options, {});
    for (int i = 0; i < 240; ++i) engine_->RunFrame();
  }
  void TearDown() override {
    if (engine_) engine_->GetScene().Clear();
  }
  engine::Image Capture() {
    engine::Image shot;
    engine::ScreenCapture::Request([&](const engine::Image& img) { shot = img; });
    engine_->RunFrame();
    return shot;
  }
  // The colour at a point given in screen pixels of the logical screen (origin bottom-left).
  static Color At(const engine::Image& img, engine::Vec2 p) {
    return img.GetPixel(static_cast<int>(p.x * kScale), static_cast<int>((1920 - p.y) * kScale));
  }
  static engine::Vec2 In(const engine::ui::Element* e, float x, float y) {
    engine::ui::Rect r = e->ScreenRect();
    return {r.x + x * r.width, r.y + y * r.height};
  }

  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(SettingsVisualTest, ThePanelAndItsColourCardShowThePickerAndItsColourReachesTheSky) {
  GameUI::UiManager& ui = *GameUI::UiManager::Instance.Get();
  GameUI::SettingsPanel& panel = *ui.settingsPanel.Get();
  ui.ShowPanel(GameUI::UiPanelType::Settings);
  engine_->RunFrame();
  engine::Image list = Capture();
  list.WritePng(RACE_TEST_OUTPUT_DIR "/settings_panel.png");

  panel.ShowColorCard(true);
  panel.skyBoxTop->SetIsOn(false);
  panel.skyBoxMid->SetIsOn(true);
  const Color picked{1.0f, 0.45f, 0.1f, 1};
  panel.colorPicker->SetColor(picked);  // as a press would: the event writes the horizon
  engine_->RunFrame();
  engine::Image card = Capture();
  card.WritePng(RACE_TEST_OUTPUT_DIR "/settings_colours.png");

  const engine::ui::Element* square = panel.colorPicker->SaturationValueArea();
  const engine::ui::Element* bar = panel.colorPicker->HueBar();
  const engine::ui::Element* swatch = panel.colorPicker->Owner().Find("preview");
  EXPECT_LT(Distance(At(card, In(square, 0.03f, 0.97f)), {1, 1, 1}), 0.12f) << "white at the square's top left";
  EXPECT_LT(Distance(At(card, In(square, 0.5f, 0.02f)), {0, 0, 0}), 0.12f) << "black along its bottom";
  const Color hue = engine::ui::HsvToRgb({panel.colorPicker->CurrentHsv().h, 1, 1});
  EXPECT_LT(Distance(At(card, In(square, 0.98f, 0.98f)), hue), 0.15f) << "the pure hue at its top right";
  EXPECT_LT(Distance(At(card, In(bar, 0.5f, 0.01f)), {1, 0, 0}), 0.15f) << "red at the bar's bottom";
  EXPECT_LT(Distance(At(card, In(bar, 0.5f, 1.0f / 3.0f)), {0, 1, 0}), 0.15f) << "green a third up";
  EXPECT_LT(Distance(At(card, In(swatch, 0.3f, 0.5f)), picked), 0.08f) << "the swatch shows the picked colour";

  ui.ShowPanel(GameUI::UiPanelType::Previous);
  for (int i = 0; i < 3; ++i) engine_->RunFrame();
  engine::Image after = Capture();
  after.WritePng(RACE_TEST_OUTPUT_DIR "/settings_horizon.png");
  // The horizon band lies somewhere in the upper half; some row of it takes the picked colour.
  int near = 0;
  for (int y = 0; y < after.Height() / 2; y += 4)
    for (int x = 0; x < after.Width(); x += 8)
      if (Distance(after.GetPixel(x, y), picked) < 0.12f) ++near;
  EXPECT_GT(near, 20) << "the picked horizon colour shows in the sky";
}

TEST_F(SettingsVisualTest, ColourBlindMarksShowOnTheLeaderBarFaces) {
  persisted::ColorBlindMarks.Write(1);
  GameUI::UiManager& ui = *GameUI::UiManager::Instance.Get();
  ui.ShowPanel(GameUI::UiPanelType::GamePlay);
  GameUI::LeaderBarManager& bar = *GameUI::LeaderBarManager::Instance.Get();
  const Color red{0.9f, 0.2f, 0.2f}, green{0.2f, 0.75f, 0.3f}, blue{0.2f, 0.5f, 0.9f};
  bar.SetSlidersForStart(true, red, green, blue);
  bar.UpdatePlayersProgres(0.6f, 0.3f, 0.45f);
  engine_->RunFrame();
  engine::Image shot = Capture();
  shot.WritePng(RACE_TEST_OUTPUT_DIR "/settings_marks.png");
  // Each mark is dark ink on its face: the mark's box holds pixels far darker than the face colour.
  for (engine::ui::Image* face : {bar.playerFaceImage, bar.aiFaceImage1, bar.aiFaceImage2}) {
    engine::ui::Element* mark = face->Owner().Find("mark");
    ASSERT_NE(mark, nullptr);
    engine::ui::Rect r = mark->ScreenRect();
    int dark = 0;
    for (float y = r.y; y < r.YMax(); y += 2)
      for (float x = r.x; x < r.XMax(); x += 2) {
        Color c = At(shot, {x, y});
        if (c.r + c.g + c.b < 0.6f) ++dark;
      }
    EXPECT_GT(dark, 10) << "the mark " << mark->GetText()->GetText() << " is drawn";
  }
  persisted::ColorBlindMarks.Write(0);
}

}  // namespace
