// The store drawn by the GLES renderer through SDL's offscreen driver, one picture per tab with an
// item on sale selected: the preview model stands on the backdrop above the tabs, the tile grid
// fills the white panel. The pictures are written beside the test binary (docs/images holds
// copies: ui_store_shirts.png, ui_store_dances.png, ui_store_characters.png).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/game_scene.h"
#include "core/persisted_keys.h"
#include "engine/app/engine.h"
#include "engine/render/camera.h"
#include "engine/render/platform.h"
#include "engine/render/screen_capture.h"
#include "engine/scene/game_object.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/element.h"
#include "race/actor_controller_base.h"
#include "race/race_scene.h"
#include "engine/ui/button.h"
#include "support/colour_checks.h"
#include "ui/main_menu_ui.h"
#include "ui/store_item_script.h"
#include "ui/store_manager.h"
#include "ui/store_model_script.h"
#include "ui/ui_manager.h"

namespace {

using engine::Color;
using testsupport::Distance;

constexpr float kScale = 0.5f;  // the window is half the logical screen
const Color kBackdrop{0.58f, 0.74f, 0.98f};

class StoreVisualTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
    persisted::AcceptTerm.Write(1);
    persisted::GoldCount.Write(260);
    engine::EngineConfig config;
    config.headless = true;  // fixed frame times; the window still draws
    engine_ = std::make_unique<engine::Engine>(config);
    engine::WindowConfig wc;
    wc.title = "store visual test";
    wc.scale = kScale;
    std::string error;
    if (!engine::AddWindowedSystems(*engine_, wc, &error).window) GTEST_SKIP() << "no GL context: " << error;
    LoadGameScene(engine_->GetScene(), {});
    Step(4 * 60);  // past the loading overlay
  }
  void TearDown() override {
    if (engine_) engine_->GetScene().Clear();
  }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) engine_->RunFrame();
  }
  engine::Image CaptureAfter(int frames) {
    Step(frames - 1);
    engine::Image shot;
    engine::ScreenCapture::Request([&](const engine::Image& img) { shot = img; });
    engine_->RunFrame();
    return shot;
  }
  // The share of pixels in the screen rectangle (x, y from bottom-left, screen units) near `c`.
  static float Share(const engine::Image& img, float x0, float y0, float w, float h, Color c) {
    int hits = 0, total = 0;
    for (float y = y0; y < y0 + h; y += 4)
      for (float x = x0; x < x0 + w; x += 4) {
        const int px = static_cast<int>(x * kScale), py = static_cast<int>((1920 - y) * kScale);
        if (px < 0 || py < 0 || px >= img.Width() || py >= img.Height()) continue;
        ++total;
        hits += Distance(img.GetPixel(px, py), c) < 0.12f;
      }
    return total ? static_cast<float>(hits) / static_cast<float>(total) : 0.0f;
  }

  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(StoreVisualTest, EachTabShowsThePreviewModelOverItsGrid) {
  GameUI::MainMenuUi& menu = *GameUI::UiManager::Instance->mainMenuUi.Get();
  GameUI::StoreManager& store = *GameUI::StoreManager::Instance.Get();
  menu.OpenStore();
  const char* names[] = {"shirts", "dances", "characters"};
  for (int tab = 0; tab < 3; ++tab) {
    SCOPED_TRACE(names[tab]);
    store.SelectTab(tab);
    // The third tile of the grid: an item on sale in every tab, previewed with its buy button.
    GameUI::StoreItemScript& tile = *store.typeDatas[static_cast<size_t>(tab)].Items.at(2);
    store.OnItemClicked(tile);
    engine::Image shot = CaptureAfter(tab == 1 ? 60 : 20);  // a dance gets under way
    ASSERT_GT(shot.Width(), 0);
    EXPECT_TRUE(shot.WritePng(std::string(RACE_TEST_OUTPUT_DIR) + "/ui_store_" + names[tab] + ".png"));

    // The model stands where the store camera sees it: not backdrop there, backdrop beside it.
    ActorControllerBase& model = *store.storeModel->character.Get();
    engine::Camera* camera = store.storeModel->Owner().GetComponentInChildren<engine::Camera>();
    ASSERT_NE(camera, nullptr);
    engine::Vec3 centre = camera->WorldToScreenPoint(model.GetTransform().Position() + engine::Vec3{0, 0.7f, 0});
    const float sx = centre.x, sy = centre.y;
    EXPECT_LT(Share(shot, sx - 60, sy - 100, 120, 200, kBackdrop), 0.5f);
    EXPECT_GT(Share(shot, 40, sy - 100, 120, 200, kBackdrop), 0.8f);
    EXPECT_TRUE(store.buyButton->Owner().ActiveInHierarchy());
  }
}

}  // namespace
