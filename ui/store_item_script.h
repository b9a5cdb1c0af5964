#pragma once
// One item tile of the store: the item's identity, kind and price, its look (background for
// selected and not selected, the item's picture, "Use" / "Item in Use", the price and the lock),
// and what the item is: a shirt texture and colour, a dance number or a character number. A click
// on the tile goes to the store (StoreManager::OnItemClicked).

#include <memory>

#include "engine/core/math.h"
#include "engine/ui/behaviour.h"
#include "engine/ui/sprite.h"
#include "ui/store_item_type.h"

namespace engine {
class Texture;
}
namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace GameUI {

class StoreItemScript : public engine::ui::UiBehaviour {
 public:
  /// A background picture with its tint.
  struct Look {
    engine::ui::SpritePtr sprite;
    engine::Color color = engine::Color::White();
  };

  int itemId = 0;
  StoreItemType itemType = StoreItemType::Shirt;
  /// Gold; 0 makes the item owned from the start.
  int price = 0;
  engine::ui::Image* background = nullptr;
  engine::ui::Image* itemTexture = nullptr;
  Look selectedItemSprite, unselectedItemSprite;
  engine::ui::Text* useText = nullptr;
  engine::ui::Element* pricePanel = nullptr;
  engine::ui::Text* priceText = nullptr;
  engine::ui::Element* lockedPanel = nullptr;
  engine::ui::Element* lockIcon = nullptr;
  /// Owned from the start; the kind's default item in use.
  bool defaultItem = false;
  std::shared_ptr<engine::Texture> shirtTexture;
  engine::Color shirtColor = engine::Color::White();
  int animationClipId = 0;
  int characterPrefabId = 0;

  /// Texts and panels for owned / in use / affordable.
  void UpdateUi();
  /// The selected or plain background; "Use" / "Item in Use" shown when owned.
  void ItemSelected(bool value);
  bool IsSelected() const { return selected_; }

  bool HandlesPress() const override { return true; }
  void OnPointerClick(const engine::ui::PointerData&) override;

 private:
  void RefreshUseText(bool owned);
  bool selected_ = false;
};

}  // namespace GameUI
