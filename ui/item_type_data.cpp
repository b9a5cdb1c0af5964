/*
 * Prepares one store tab: it collects the tiles from the layout tree, sorts them and moves the
 * elements to match. Initialize should run once per tab, as each run adds another press listener.
 */
#include "ui/item_type_data.h"

#include <algorithm>

#include "engine/ui/element.h"
#include "engine/ui/event_trigger.h"
#include "ui/store_item_script.h"
#include "ui/store_manager.h"

namespace GameUI {
namespace {

void Gather(const engine::ui::Element& e, std::vector<StoreItemScript*>& out) {
  for (size_t i = 0; i < e.ChildCount(); ++i) {
    engine::ui::Element& child = e.Child(i);
    // An inactive element hides its whole branch, so tiles below it are left out as well.
    if (!child.ActiveSelf()) continue;
    if (auto* tile = child.Get<StoreItemScript>()) out.push_back(tile);
    Gather(child, out);
  }
}

}  // namespace

std::vector<StoreItemScript*> ItemTypeData::FindTiles(const engine::ui::Element& root) {
  std::vector<StoreItemScript*> tiles;
  Gather(root, tiles);
  return tiles;
}

void ItemTypeData::SortTiles(std::vector<StoreItemScript*>& tiles,
                             const std::function<bool(const StoreItemScript&)>& owned) {
  std::stable_sort(tiles.begin(), tiles.end(),
                   [](const StoreItemScript* a, const StoreItemScript* b) { return a->price < b->price; });
  // Both steps are stable, so price order survives within each group. Take A (300, owned), B
  // (100), C (200, default) and D (0, owned): sorting gives D B C A, the partition D A B C, and
  // the rotation below C D A B.
  std::stable_partition(tiles.begin(), tiles.end(), [&](const StoreItemScript* t) { return owned(*t); });
  auto first = std::find_if(tiles.begin(), tiles.end(), [](const StoreItemScript* t) { return t->defaultItem; });
  if (first != tiles.end()) std::rotate(tiles.begin(), first, first + 1);
}

void ItemTypeData::Initialize(int tabIndex) {
  if (tab)
    tab->AddListener(engine::ui::EventTriggerType::PointerDown, [tabIndex](const engine::ui::PointerData&) {
      // The store is looked up at the press, so it needn't exist yet when the tab is bound.
      if (StoreManager* store = StoreManager::Instance.Get()) store->SelectTab(tabIndex);
    });
  Items = itemContainer ? FindTiles(*itemContainer) : std::vector<StoreItemScript*>{};
  SortTiles(Items, [](const StoreItemScript& t) { return StoreManager::IsItemPurchased(t); });
  for (size_t i = 0; i < Items.size(); ++i) {
    StoreItemScript* tile = Items[i];
    // Going up from index 0 leaves the tiles already placed where they are.
    if (engine::ui::Element* parent = tile->Owner().Parent()) parent->SetChildIndex(tile->Owner(), i);
    if (tile->defaultItem) DefaultItemId = tile->itemId;
  }
}

}  // namespace GameUI
