/*
 * Keeps one store tile in step with the player's purchases. Ownership and the item in use are
 * asked from StoreManager at each refresh, not stored in the tile. A click is passed to the store,
 * which calls back ItemSelected and UpdateUi.
 */
#include "ui/store_item_script.h"

#include <string>

#include "core/game_manager.h"
#include "engine/ui/element.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/store_manager.h"

namespace GameUI {
namespace {

int Gold() {
  GameManager* game = GameManager::Instance.Get();
  return game ? game->GoldCount() : 0;
}

void Show(engine::ui::Element* e, bool value) {
  if (e) e->SetActive(value);
}

}  // namespace

void StoreItemScript::UpdateUi() {
  const bool owned = StoreManager::IsItemPurchased(*this);
  RefreshUseText(owned);
  if (priceText) priceText->SetText(std::to_string(price));
  Show(pricePanel, !owned);
  Show(lockedPanel, !owned);
  // The lock goes once the gold reaches the price, though the item is still unowned: at price 300
  // it shows with 299 gold, not with 300.
  Show(lockIcon, !owned && Gold() < price);
}

void StoreItemScript::ItemSelected(bool value) {
  selected_ = value;
  RefreshUseText(StoreManager::IsItemPurchased(*this));
  if (!background) return;
  const Look& look = value ? selectedItemSprite : unselectedItemSprite;
  if (look.sprite) background->SetSprite(look.sprite);
  background->SetColor(look.color);
}

void StoreItemScript::RefreshUseText(bool owned) {
  if (!useText) return;
  useText->SetText(StoreManager::ItemIdInUse(itemType) == itemId ? "Item in Use" : "Use");
  useText->Owner().SetActive(owned);
}

void StoreItemScript::OnPointerClick(const engine::ui::PointerData&) {
  if (StoreManager* store = StoreManager::Instance.Get()) store->OnItemClicked(*this);
}

}  // namespace GameUI
