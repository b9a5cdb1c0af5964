/*
 * Assembles the store screen from two layout files and a catalogue and returns the StoreManager
 * that holds the result. The catalogue moves into the store first; tabs, tiles and preview are
 * then built from it there. For each kind the builder finds the tab and container, makes one tile
 * per item and hands the store an ItemTypeData with what it found. Missing elements leave null
 * pointers, so a partial layout still gives a store. Button listeners are not attached here;
 * StoreManager::InitializeStore does that.
 */
#include "ui/store_builder.h"

#include <utility>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/element.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_file.h"
#include "engine/ui/sprite_file.h"
#include "engine/ui/text.h"
#include "ui/store_item_script.h"
#include "ui/store_manager.h"
#include "ui/store_model_script.h"
#include "ui/store_preview.h"
#include "ui/ui_panel_base.h"

namespace GameUI {
namespace {

constexpr const char* kLayout = "store.json";
constexpr const char* kTileLayout = "store_tile.json";

// The tab look: the selected tab stands out in the menu's gold and a little larger.
constexpr engine::Color kSelectedTabColor{1.0f, 0.78f, 0.18f, 1.0f};
constexpr engine::Color kUnselectedTabColor{0.85f, 0.9f, 1.0f, 1.0f};
constexpr engine::Vec2 kSelectedTabSize{320, 130};
constexpr engine::Vec2 kUnselectedTabSize{300, 110};
// Tile backgrounds: selected in gold, others in a pale blue.
constexpr engine::Color kSelectedTileColor{1.0f, 0.84f, 0.3f, 1.0f};
constexpr engine::Color kUnselectedTileColor{0.9f, 0.93f, 1.0f, 1.0f};

struct TabParts {
  StoreItemType type;
  const char* name;  // of the tab and of its container
};
// The order here becomes the order of StoreManager::typeDatas and so the tab index: SelectTab(0)
// opens the shirts, 1 the dances, 2 the characters.
constexpr TabParts kTabs[] = {
    {StoreItemType::Shirt, "shirts"}, {StoreItemType::Animation, "dances"}, {StoreItemType::Character, "characters"}};

// For elements the store should have: a missing one is logged and comes back as null, which the
// callers check.
engine::ui::Element* Find(engine::ui::Element& root, const char* path) {
  engine::ui::Element* e = root.Find(path);
  if (!e) engine::Log::Warning("content/ui/{}: the store has no element \"{}\"", kLayout, path);
  return e;
}

// Text parts are optional: a missing element, or one without a text, gives null with no warning,
// and the code that writes the text tests the pointer first.
engine::ui::Text* TextAt(engine::ui::Element& root, const char* path) {
  engine::ui::Element* e = root.Find(path);
  return e ? e->GetText() : nullptr;
}

// The picture of a tile: the rendered picture of the item when there is one, else the shirt's own
// texture (shirts) or a plain disc.
engine::ui::SpritePtr TilePicture(const StoreItemDefinition& item) {
  if (!item.picture.empty()) {
    std::string error;
    if (auto sprite = engine::ui::LoadSpriteFile(engine::Assets::Path("store/" + item.picture), &error)) return sprite;
    engine::Log::Warning("Store item \"{}\": {}; the tile shows a plain picture", item.name, error);
  }
  // A picture that failed to load falls through to here, so a shirt still shows its pattern while
  // dances and characters get the disc.
  if (item.type == StoreItemType::Shirt && item.shirtTexture) {
    auto sprite = std::make_shared<engine::ui::Sprite>();
    sprite->name = item.name;
    sprite->texture = item.shirtTexture;
    return sprite;
  }
  return engine::ui::BuiltInSprite("Circle");
}

void BuildTile(const engine::ui::ElementDef& def, engine::ui::Element& content, const StoreItemDefinition& item) {
  engine::ui::Element& e = engine::ui::Instantiate(def, content);
  auto& tile = e.Add<StoreItemScript>();
  tile.itemId = item.itemId;
  tile.itemType = item.type;
  tile.price = item.price;
  tile.defaultItem = item.defaultItem;
  tile.shirtTexture = item.shirtTexture;
  tile.shirtColor = item.shirtColor;
  tile.animationClipId = item.animationClipId;
  tile.characterPrefabId = item.characterPrefabId;
  // The looks below read the background's sprite, so an image is added when the tile layout has
  // none.
  tile.background = e.GetImage() ? e.GetImage() : &e.AddImage();
  // Both looks keep the layout's own sprite, so selecting a tile changes just its tint.
  tile.selectedItemSprite = {tile.background->GetSprite(), kSelectedTileColor};
  tile.unselectedItemSprite = {tile.background->GetSprite(), kUnselectedTileColor};
  if (engine::ui::Element* picture = e.Find("picture")) {
    tile.itemTexture = picture->GetImage() ? picture->GetImage() : &picture->AddImage();
    tile.itemTexture->SetSprite(TilePicture(item));
  }
  tile.useText = TextAt(e, "use");
  tile.pricePanel = e.Find("price");
  tile.priceText = TextAt(e, "price/text");
  tile.lockedPanel = e.Find("locked");
  tile.lockIcon = e.Find("locked/lock");
  // Comes last because it reads the tile's id, kind, price and default flag to set the use text,
  // and the looks to tint the background.
  tile.ItemSelected(false);
}

}  // namespace

StoreManager& BuildStore(engine::Scene& scene, engine::Transform& owner, engine::ui::Element& overlay,
                         StoreCatalog catalog) {
  engine::GameObject& object = scene.CreateObject("StoreManager", &owner);
  auto& store = object.AddComponent<StoreManager>();
  // From here on the items must be read through store.catalog, because the parameter has been
  // moved from.
  store.catalog = std::move(catalog);
  store.root = &overlay;
  store.selectedTabColor = kSelectedTabColor;
  store.unselectedTabColor = kUnselectedTabColor;
  store.selectedTabSize = kSelectedTabSize;
  store.unselectedTabSize = kUnselectedTabSize;

  engine::ui::Element& screen = LoadPanelLayout(overlay, kLayout, "StoreLayout");
  overlay.SetChildIndex(screen, 0);  // under the overlay's own controls (the menu's close button)
  // Read once, then instantiated for each item; if it fails, the tabs are still built and stay
  // without tiles.
  auto tileDoc = engine::ui::ReadLayout(engine::Assets::Path(std::string("ui/") + kTileLayout));
  if (!tileDoc) engine::Log::Warning("UI layout skipped: {}; the store shows no tiles", tileDoc.Error());

  for (const TabParts& parts : kTabs) {
    ItemTypeData data;
    data.type = parts.type;
    if (engine::ui::Element* tab = Find(screen, (std::string("tabs/") + parts.name).c_str()))
      data.tab = tab->Get<engine::ui::EventTrigger>() ? tab->Get<engine::ui::EventTrigger>()
                                                      : &tab->Add<engine::ui::EventTrigger>();
    data.itemContainer = Find(screen, (std::string("panel/") + parts.name).c_str());
    // Tiles go into the container's first child when there is one, else straight into the
    // container.
    engine::ui::Element* content =
        data.itemContainer && data.itemContainer->ChildCount() > 0 ? &data.itemContainer->Child(0) : data.itemContainer;
    const auto& items = store.catalog.Of(parts.type);
    if (tileDoc && content)
      for (const StoreItemDefinition& item : items) BuildTile(tileDoc->root, *content, item);
    // The default id the racers see before the store is first opened; Initialize sets it again
    // from the tiles by the same rule (the last default item).
    for (const StoreItemDefinition& item : items)
      if (item.defaultItem) data.DefaultItemId = item.itemId;
    // Added even when the tab or container is missing, so positions in typeDatas stay equal to
    // positions in kTabs.
    store.typeDatas.push_back(std::move(data));
  }

  if (engine::ui::Element* buy = Find(screen, "buy")) {
    store.buyButton = buy->Get<engine::ui::Button>() ? buy->Get<engine::ui::Button>() : &buy->Add<engine::ui::Button>();
    store.buyButtonPriceText = TextAt(*buy, "price");
  }
  if (engine::ui::Element* coin = Find(screen, "coinReward"))
    store.coinRewardButton =
        coin->Get<engine::ui::Button>() ? coin->Get<engine::ui::Button>() : &coin->Add<engine::ui::Button>();
  if (engine::ui::Text* gold = TextAt(screen, "gold/count")) store.goldText = gold;

  store.storeModel = &BuildStorePreview(scene, store.catalog);
  return store;
}

}  // namespace GameUI
