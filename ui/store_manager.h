#pragma once
// The store overlay over the main menu: one tab per kind of item (shirts, dances, characters),
// each a grid of tiles in a scroll view. A click on a tile previews the item on the 3D model; an
// owned item is put in use at once, another shows the buy button with its price. A rewarded video
// gives 75 gold (the coin button shows only while one is loaded).
//
// Owned items and the item in use of each kind are kept in the key-value store:
//   "PurchasedStoreItems_<kind>"  one token "_<id>_" per bought item, in order of purchase
//   "StoreItemInUse_<kind>"       the id in use (absent: the kind's default item)
//   "GetCoinRVTime"               coin rewards received
// A purchase (gold, the token, the item in use) is written in one transaction.
//
// The store also answers the racers' questions about the items in use (race/store_queries.h).

#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "race/store_queries.h"
#include "ui/item_type_data.h"
#include "ui/store_catalog.h"

namespace engine::ui {
class Button;
class Element;
class Text;
}  // namespace engine::ui

namespace GameUI {

class StoreItemScript;
class StoreModelScript;

class StoreManager : public engine::Component, public StoreQueries {
 public:
  static inline engine::Ref<StoreManager> Instance;
  /// Gold a completed coin video gives.
  static constexpr int kCoinReward = 75;

  // Authored (the store's layout and builder set them).
  std::vector<ItemTypeData> typeDatas;
  engine::Color selectedTabColor = engine::Color::White();
  engine::Color unselectedTabColor = engine::Color::White();
  engine::Vec2 selectedTabSize{300, 130};
  engine::Vec2 unselectedTabSize{280, 110};
  engine::Ref<StoreModelScript> storeModel;
  engine::ui::Button* buyButton = nullptr;
  engine::ui::Text* buyButtonPriceText = nullptr;
  engine::ui::Button* coinRewardButton = nullptr;
  /// The store's own gold count (the menu's is hidden under the store).
  engine::ui::Text* goldText = nullptr;
  /// The overlay element; its canvas group shows and hides the store.
  engine::ui::Element* root = nullptr;
  /// The items the tiles were built from; the AI racers' shirts come from it.
  StoreCatalog catalog;

  void InitializeStore();
  void Show(bool show);
  bool IsShown() const { return shown_; }
  void SelectTab(int tabIndex);
  void OnItemClicked(StoreItemScript& tile);
  void SelectItem(StoreItemScript& tile);
  /// Buys the tile (the buy button checks the gold first).
  void PurchaseItem(StoreItemScript& tile);
  void UpdateUi();
  void UpdateBuyButton();
  StoreItemScript* SelectedItem() const { return _selectedStoreItem; }
  int SelectedTab() const { return selectedTab_; }

  static bool IsItemPurchased(const StoreItemScript& tile);
  static int ItemIdInUse(StoreItemType kind);
  static void UseItem(const StoreItemScript& tile);

  StoreItemScript* GetItemWithData(StoreItemType kind, int itemId) const;
  /// The shirt tile whose texture this is, or null.
  StoreItemScript* GetItemDataFromTexture(const engine::Texture* texture) const;

  // StoreQueries: the items in use (the kind's default item when the stored id names no tile).
  std::shared_ptr<engine::Texture> ShirtInUse() const override;
  int AnimationInUse() const override;
  int CharacterInUse() const override;
  std::optional<engine::Color> ShirtColorOf(const engine::Texture* texture) const override;
  std::vector<std::shared_ptr<engine::Texture>> AiShirts(bool special) const override;

  void GetCoinRewardSuccess();
  void GetCoinRewardFail();
  void AdManager_OnRewardedReady();

  void Awake() override;
  void OnDestroy() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  const ItemTypeData* DataOf(StoreItemType kind) const;
  /// The tile in use of `kind`, else its default tile, else its first; null without tiles.
  StoreItemScript* TileInUse(StoreItemType kind) const;
  void OnBuyPressed();
  void OnCoinPressed();
  void ScrollToTop(ItemTypeData& data);

  StoreItemScript* _selectedStoreItem = nullptr;
  int selectedTab_ = 0;
  bool shown_ = false;
  engine::Subscription gold_, rewardedReady_, coinReward_, coinClosed_;
};

}  // namespace GameUI
