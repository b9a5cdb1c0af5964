/*
 * Assembles the interface in a fixed order: the panels are made hidden under an inactive manager
 * object, bound to their layout elements, and handed to the manager, which is then activated; the
 * overlays follow on canvases of their own. Each panel lives in two trees, as a component on a
 * child object of the manager and as an element tree under the shared canvas, joined by its root
 * pointer. Optional layout parts are looked up by path, and a missing one leaves its pointer null
 * or skips the step that needs it.
 */
#include "ui/user_interface.h"

#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite_file.h"
#include "engine/ui/text.h"
#include "ui/bonus_finish_ui.h"
#include "ui/bonus_loading_ui.h"
#include "ui/game_play_ui.h"
#include "ui/leader_bar_manager.h"
#include "ui/level_completed_ui.h"
#include "ui/loading_panel.h"
#include "ui/main_menu_ui.h"
#include "ui/progress_bar_script.h"
#include "ui/searching_ui.h"
#include "ui/settings_panel.h"
#include "ui/store_builder.h"
#include "ui/store_catalog.h"
#include "ui/term_panel.h"
#include "ui/ui_manager.h"

namespace GameUI {
namespace {

// Overlays draw over the panels, the loading overlay over everything.
constexpr int kPanelsOrder = 0;
constexpr int kTermsOrder = 10;
constexpr int kLoadingOrder = 20;

// The root must be set before Show(false), since the base Show does nothing without one. The panel
// keeps the longer path for its warnings, such as content/ui/hud.json, while the loader gets only
// hud.json and adds the folder itself. If that file fails to load, the name given to the scene
// object also names the empty root.
template <typename T>
T& MakePanel(engine::Scene& scene, engine::Transform& parent, engine::ui::Canvas& canvas, const char* name,
             const char* file) {
  T& panel = scene.CreateObject(name, &parent).AddComponent<T>();
  panel.layoutFile = "content/ui/" + std::string(file);
  panel.root = &LoadPanelLayout(canvas.Root(), file, name);
  panel.Show(false);
  return panel;
}

// Null means either that the path is missing or that the element there carries no button, so
// callers need a single test. SliderIn and ImageIn follow the same rule.
engine::ui::Button* ButtonIn(engine::ui::Element* root, const char* path) {
  engine::ui::Element* e = root->Find(path);
  return e ? e->Get<engine::ui::Button>() : nullptr;
}

engine::ui::Slider* SliderIn(engine::ui::Element* root, const char* path) {
  engine::ui::Element* e = root->Find(path);
  return e ? e->Get<engine::ui::Slider>() : nullptr;
}

engine::ui::Image* ImageIn(engine::ui::Element* root, const char* path) {
  engine::ui::Element* e = root->Find(path);
  return e ? e->GetImage() : nullptr;
}

// A season bar on its own object under `owner`, over the parts of the element `bar` (bg with the
// empty and filled rows, and the current and next season numbers).
ProgressBarScript* AddSeasonBar(engine::Scene& scene, engine::Transform& owner, engine::ui::Element* bar) {
  // A layout without the bar gets no script at all, so the caller may receive null and
  // results.progressBarScript may stay null.
  if (!bar) return nullptr;
  engine::GameObject& go = scene.CreateObject("ProgressBarScript", &owner);
  go.SetActive(false);  // wakes once its parts are set
  auto& script = go.AddComponent<ProgressBarScript>();
  script.progressBarBg = bar->Find("bg");
  script.emptyBarParent = bar->Find("bg/empty");
  script.filledBarParent = bar->Find("bg/filled");
  if (engine::ui::Element* t = bar->Find("current/text")) script.currentLevelText = t->GetText();
  if (engine::ui::Element* t = bar->Find("next/text")) script.nextLevelText = t->GetText();
  script.progressBarPartSprite = engine::ui::FindSprite("bar_part");
  go.SetActive(true);
  return &script;
}

// The leader bar has no object of its own: its manager is added to the HUD panel's object and
// reads the HUD's element tree. Each face image is the handle of the matching slider, so it
// travels with that racer's value.
void AddLeaderBar(GamePlayUi& hud) {
  auto& leaders = hud.Owner().AddComponent<LeaderBarManager>();
  engine::ui::Element* root = hud.root;
  leaders.playerSlider = SliderIn(root, "top/leaderBar/player");
  leaders.aiSlider1 = SliderIn(root, "top/leaderBar/ai1");
  leaders.aiSlider2 = SliderIn(root, "top/leaderBar/ai2");
  leaders.playerFaceImage = ImageIn(root, "top/leaderBar/player/handleArea/handle");
  leaders.aiFaceImage1 = ImageIn(root, "top/leaderBar/ai1/handleArea/handle");
  leaders.aiFaceImage2 = ImageIn(root, "top/leaderBar/ai2/handleArea/handle");
}

void BuildOverlays(engine::Scene& scene) {
  engine::GameObject& terms = scene.CreateObject("TermPanel");
  auto& termsCanvas = terms.AddComponent<engine::ui::Canvas>();
  termsCanvas.SetSortingOrder(kTermsOrder);
  engine::ui::Element& termsRoot = LoadPanelLayout(termsCanvas.Root(), "terms.json", "Terms");
  auto& term = terms.AddComponent<DataScripts::TermPanel>();
  // The listeners hold the terms panel through a Ref and check it at each click, so a click that
  // comes after the component is destroyed does nothing instead of using a dangling pointer.
  engine::Ref<DataScripts::TermPanel> termRef(&term);
  if (auto* accept = ButtonIn(&termsRoot, "card/accept"))
    accept->onClick.AddListener([termRef] {
      if (auto* t = termRef.Get()) t->Accept();
    });
  if (auto* policy = ButtonIn(&termsRoot, "card/policy"))
    policy->onClick.AddListener([termRef] {
      if (auto* t = termRef.Get()) t->Term();
    });

  engine::GameObject& loading = scene.CreateObject("LoadingPanel");
  auto& loadingCanvas = loading.AddComponent<engine::ui::Canvas>();
  loadingCanvas.SetSortingOrder(kLoadingOrder);
  engine::ui::Element& loadingRoot = LoadPanelLayout(loadingCanvas.Root(), "loading.json", "Loading");
  auto& panel = loading.AddComponent<LoadingPanel>();
  // The loading panel uses the whole layout root as its background; the text and the bar fill are
  // optional and are left unassigned when the layout lacks them.
  panel.bgColor = &loadingRoot;
  if (engine::ui::Element* text = loadingRoot.Find("text")) panel.loadingText = text->GetText();
  if (engine::ui::Element* fill = loadingRoot.Find("bar/fill")) panel.loadingBarImage = fill->GetImage();
}

}  // namespace

void BuildUserInterface(engine::Scene& scene) {
  engine::GameObject& ui = scene.CreateObject("UiManager");
  ui.SetActive(false);  // the manager wakes once its panels are set
  auto& canvas = ui.AddComponent<engine::ui::Canvas>();
  canvas.SetSortingOrder(kPanelsOrder);
  engine::Transform& t = ui.GetTransform();
  auto& menu = MakePanel<MainMenuUi>(scene, t, canvas, "MainMenuUi", "main_menu.json");
  auto& search = MakePanel<SearchingUi>(scene, t, canvas, "SearchingUi", "search.json");
  auto& bonusLoading = MakePanel<BonusLoadingUi>(scene, t, canvas, "BonusLoadingUi", "bonus_loading.json");
  auto& hud = MakePanel<GamePlayUi>(scene, t, canvas, "GamePlayUi", "hud.json");
  auto& results = MakePanel<LevelCompletedUi>(scene, t, canvas, "LevelCompletedUi", "results.json");
  auto& bonusFinish = MakePanel<BonusFinishUi>(scene, t, canvas, "BonusFinishUi", "bonus_finish.json");
  auto& settings = MakePanel<SettingsPanel>(scene, t, canvas, "SettingsPanel", "settings.json");

  // Binding starts only when all seven panels exist, because some steps reach into another panel's
  // tree, as settings.Bind does with the menu's root.
  search.Bind();
  hud.Bind();
  AddLeaderBar(hud);
  results.Bind();
  results.progressBarScript = AddSeasonBar(scene, t, results.root->Find("season"));
  bonusLoading.Bind();
  bonusFinish.Bind();
  AddSeasonBar(scene, t, menu.root->Find("progressBar"));

  // The store goes into the menu's own layout before menu.Bind and settings.Bind run, so both meet
  // the menu tree with the store already in it. Without a store element the catalog is not loaded
  // either.
  if (engine::ui::Element* overlay = menu.root->Find("store"))
    BuildStore(scene, t, *overlay, StoreCatalog::Load(StoreCatalog::DefaultPath()));
  menu.Bind();
  settings.Bind(menu.root);

  engine::GameObject& rateUs = scene.CreateObject("RateUsPanel", &t);
  rateUs.SetActive(false);

  // These references must all be set before the object is activated below: the manager's Awake
  // copies them once into its panel list and subscribes to the HUD and bonus loading panels there.
  // A panel assigned later would stay null in that list and would not be shown or initialized by
  // it.
  auto& manager = ui.AddComponent<UiManager>();
  manager.mainMenuUi = &menu;
  manager.searchingUi = &search;
  manager.bonusLoadingUi = &bonusLoading;
  manager.gamePlayUi = &hud;
  manager.levelCompletedUi = &results;
  manager.bonusCompletedUi = &bonusFinish;
  manager.settingsPanel = &settings;
  manager.rateUsPanel = &rateUs;
  ui.SetActive(true);

  // The overlays are created without a parent, outside the manager's object, so deactivating that
  // object does not take them along.
  BuildOverlays(scene);
}

}  // namespace GameUI
