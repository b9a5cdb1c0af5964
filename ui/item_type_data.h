#pragma once
// One tab of the store: its kind, the tab's press trigger, the container of its tiles (whose first
// child is the scrolled content), the tiles in display order and the kind's default item id.

#include <functional>
#include <vector>

#include "ui/store_item_type.h"

namespace engine::ui {
class Element;
class EventTrigger;
}  // namespace engine::ui

namespace GameUI {

class StoreItemScript;

struct ItemTypeData {
  StoreItemType type = StoreItemType::Shirt;
  engine::ui::EventTrigger* tab = nullptr;
  engine::ui::Element* itemContainer = nullptr;
  /// The tiles in display order; built by Initialize.
  std::vector<StoreItemScript*> Items;
  int DefaultItemId = 0;

  /// Binds the tab to SelectTab(tabIndex), gathers the active tiles under the container, sorts
  /// them and puts them in that order in the grid.
  void Initialize(int tabIndex);

  /// Display order: cheaper first, then owned before not owned keeping that order, then the
  /// first default item (or, without one, the first tile) moved to the front.
  static void SortTiles(std::vector<StoreItemScript*>& tiles, const std::function<bool(const StoreItemScript&)>& owned);
  /// The tiles in `root`'s active branch, in tree order.
  static std::vector<StoreItemScript*> FindTiles(const engine::ui::Element& root);
};

}  // namespace GameUI
