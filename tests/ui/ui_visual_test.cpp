// The loading overlay, the terms overlay and the main menu drawn by the GLES renderer through SDL's
// offscreen driver: each picture is checked region by region (background colours where the layout
// puts them, text inked in its rectangle with the contrast to read it) and written beside the test
// binary (docs/images holds copies).
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/game_scene.h"
#include "core/persisted_keys.h"
#include "engine/app/engine.h"
#include "engine/render/platform.h"
#include "engine/render/screen_capture.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "race/race_scene.h"
#include "support/colour_checks.h"
#include "ui/main_menu_ui.h"
#include "ui/ui_manager.h"

namespace {

using engine::Color;
using engine::ui::Rect;
using testsupport::Distance;

// Renders the real scene into an offscreen window and judges the pictures by how much of a region
// has an expected colour. A test fills the in-memory store, calls Launch, and gets a picture from
// CaptureAfter, which advances the game by the given number of frames. RectOf supplies rectangles
// from the live layout in logical units, and Share turns them into pixels and returns the matching
// fraction. The store must be ready before Launch, because the scene is loaded there.
constexpr float kScale = 0.5f;  // the window is half the logical screen

class UiVisualTest : public ::testing::Test {
 protected:
  void Launch() {
    // SDL chooses its video driver when it is initialised, so this has to precede
    // AddWindowedSystems.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::EngineConfig config;
    config.headless = true;  // fixed frame times; the window still draws
    engine_ = std::make_unique<engine::Engine>(config);
    engine::WindowConfig wc;
    wc.title = "ui visual test";
    wc.scale = kScale;
    std::string error;
    // GTEST_SKIP only returns from Launch, with no scene loaded, so the calling test must check
    // IsSkipped before going on.
    if (!engine::AddWindowedSystems(*engine_, wc, &error).window) GTEST_SKIP() << "no GL context: " << error;
    LoadGameScene(engine_->GetScene(), {});
  }
  void TearDown() override {
    // Empties the scene while the engine is still whole; the fixture releases the engine only
    // afterwards.
    if (engine_) engine_->GetScene().Clear();
  }
  engine::Image CaptureAfter(int frames) {
    // One frame is held back for the capture: 60 means 59 plain frames and a 60th that is
    // pictured.
    for (int i = 0; i < frames - 1; ++i) engine_->RunFrame();
    engine::Image shot;
    // Requested before the frame it pictures; the callback writes to a local, so it has to run
    // within the RunFrame below.
    engine::ScreenCapture::Request([&](const engine::Image& img) { shot = img; });
    engine_->RunFrame();
    return shot;
  }
  // The share of pixels in `r` (screen pixels) within `tolerance` of `c`.
  static float Share(const engine::Image& img, const Rect& r, Color c, float tolerance = 0.15f) {
    int hits = 0, total = 0;
    // Two logical units are one pixel at kScale, so each pixel is sampled about once.
    for (float y = r.y; y < r.YMax(); y += 2)
      for (float x = r.x; x < r.XMax(); x += 2) {
        // Logical y grows upwards from the bottom and image rows grow downwards: (540, 300)
        // becomes pixel (270, 810).
        int px = static_cast<int>(x * kScale), py = static_cast<int>((1920 - y) * kScale);
        if (px < 0 || py < 0 || px >= img.Width() || py >= img.Height()) continue;
        ++total;
        if (Distance(img.GetPixel(px, py), c) < tolerance) ++hits;
      }
    // With no sample inside the image the share is 0, which also avoids a division by zero.
    return total ? static_cast<float>(hits) / static_cast<float>(total) : 0.0f;
  }
  static Rect RectOf(engine::ui::Canvas& canvas, const char* path) {
    // A wrong path is recorded as a failure and yields an empty rectangle, so the test carries on
    // instead of dereferencing null.
    engine::ui::Element* e = canvas.Root().Find(path);
    EXPECT_NE(e, nullptr) << path;
    return e ? e->ScreenRect() : Rect{};
  }
  engine::ui::Canvas& CanvasOf(const char* object) {
    // The object must be active and have a canvas, as neither lookup is checked here.
    return *engine_->GetScene().Find(object)->GetComponent<engine::ui::Canvas>();
  }

  std::unique_ptr<engine::Engine> engine_;
};

const Color kWhite{1, 1, 1}, kBlue{0.13f, 0.55f, 0.96f}, kDark{0.12f, 0.16f, 0.30f}, kGreen{0.30f, 0.80f, 0.35f};
const Color kYellow{1.0f, 0.78f, 0.18f};

}  // namespace

TEST_F(UiVisualTest, TheLoadingOverlayAndThenTheTermsShowLegibly) {
  engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
  Launch();
  if (IsSkipped()) return;
  engine::Image shot = CaptureAfter(60);  // one second in: "Loading." and a third of the bar
  engine::ui::Canvas& loading = CanvasOf("LoadingPanel");
  shot.WritePng(RACE_TEST_OUTPUT_DIR "/loading.png");
  EXPECT_GT(Share(shot, {0, 0, 1080, 300}, kBlue), 0.95f) << "the overlay's background";
  Rect title = RectOf(loading, "Loading/title");
  // Letters cover little of their rectangle, so a small white share suffices; the blue share below
  // shows that the background remains around them.
  EXPECT_GT(Share(shot, title, kWhite, 0.2f), 0.08f) << "the title's letters";
  EXPECT_GT(Share(shot, title, kBlue), 0.3f) << "the background between them";
  EXPECT_GT(Share(shot, RectOf(loading, "Loading/text"), kWhite, 0.2f), 0.05f) << "the loading text";
  Rect bar = RectOf(loading, "Loading/bar/fill");
  // The fill's rectangle spans the whole bar however much is painted. At about a third full, the
  // first 30% must be yellow and the right half must not; the stretch between is left unchecked as
  // leeway.
  EXPECT_GT(Share(shot, {bar.x, bar.y, bar.width * 0.3f, bar.height}, kYellow), 0.8f) << "the filled part";
  EXPECT_LT(Share(shot, {bar.x + bar.width * 0.5f, bar.y, bar.width * 0.5f, bar.height}, kYellow), 0.05f);

  shot = CaptureAfter(4 * 60);  // the overlay has faded; the terms wait over the menu
  engine::ui::Canvas& terms = CanvasOf("TermPanel");
  shot.WritePng(RACE_TEST_OUTPUT_DIR "/terms.png");
  EXPECT_EQ(engine_->GetScene().Find("LoadingPanel"), nullptr);
  Rect card = RectOf(terms, "Terms/card");
  // A strip 40 high, inset 20 from each side, where the card should be almost plain white, hence
  // the tight tolerance.
  EXPECT_GT(Share(shot, {card.x + 20, card.y + 420, card.width - 40, 40}, kWhite, 0.05f), 0.9f) << "the card";
  Rect heading = RectOf(terms, "Terms/card/title");
  EXPECT_GT(Share(shot, heading, kDark, 0.2f), 0.06f) << "the heading's letters";
  EXPECT_GT(Share(shot, RectOf(terms, "Terms/card/body"), Color{0.25f, 0.28f, 0.4f}, 0.25f), 0.03f) << "the text";
  Rect accept = RectOf(terms, "Terms/card/accept");
  EXPECT_GT(Share(shot, accept, kGreen, 0.1f), 0.4f) << "the accept button";
  EXPECT_GT(Share(shot, accept, kWhite, 0.2f), 0.03f) << "its label";
}

TEST_F(UiVisualTest, TheMainMenuShowsTheNicknameAndTheGold) {
  engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
  // Keeps the terms overlay from covering the menu in the picture.
  persisted::AcceptTerm.Write(1);
  // Mixes ASCII with two- and three-byte UTF-8 characters, which the field must give back byte for
  // byte.
  persisted::Nickname.Write("Zo\xC3\xAB\xE2\x80\x99s Racer\xE2\x80\xA6");
  persisted::GoldCount.Write(1234);
  Launch();
  if (IsSkipped()) return;
  engine::Image shot = CaptureAfter(5 * 60);
  shot.WritePng(RACE_TEST_OUTPUT_DIR "/main_menu.png");
  GameUI::MainMenuUi& menu = *GameUI::UiManager::Instance->mainMenuUi;
  EXPECT_EQ(menu.goldText->GetText(), "1234");
  EXPECT_EQ(menu.nickNameInputField->GetText(), "Zo\xC3\xAB\xE2\x80\x99s Racer\xE2\x80\xA6");
  engine::ui::Canvas& canvas = CanvasOf("UiManager");
  Rect gold = RectOf(canvas, "MainMenu/mainPanel/gold/count");
  EXPECT_GT(Share(shot, gold, kWhite, 0.2f), 0.08f) << "the gold count's digits";
  EXPECT_GT(Share(shot, RectOf(canvas, "MainMenu/mainPanel/gold/coin"), kYellow, 0.12f), 0.4f) << "the coin";
  Rect name = RectOf(canvas, "MainMenu/mainPanel/nickname");
  // Samples a thin strip just above the field's lower edge and 40 in from each end, to see its
  // background rather than the name.
  EXPECT_GT(Share(shot, {name.x + 40, name.y + 5, name.width - 80, 10}, kWhite, 0.12f), 0.8f) << "the field";
  EXPECT_GT(Share(shot, RectOf(canvas, "MainMenu/mainPanel/nickname/text"), kDark, 0.25f), 0.05f) << "the nickname";
  EXPECT_GT(Share(shot, RectOf(canvas, "MainMenu/mainPanel/hint"), kWhite, 0.2f), 0.08f) << "tap to start";
}
