#pragma once
// Names of the progress keys in the key-value store, the store-item key builders and the text
// format of the purchased-items key.

#include <string>
#include <string_view>

#include "ui/store_item_type.h"

class PlayerPrefKeys {
 public:
  static constexpr std::string_view CurrentSeason = "CurrentSeason";
  static constexpr std::string_view CurrentStage = "CurrentStage";
  static constexpr std::string_view LastPlayedBonusLevelSeason = "LastPlayedBonusLevel";
  static constexpr std::string_view Nickname = "Nickname";
  static constexpr std::string_view AiPower = "AiPower";
  static constexpr std::string_view GoldCount = "GoldCount";
  static constexpr std::string_view CompletedLevels = "CompletedLevels";
  static constexpr std::string_view AiStartValueTaken = "AiStartValueTaken";

  /// "PurchasedStoreItems_Shirt" and so on.
  static std::string PurchasedStoreItems(GameUI::StoreItemType itemType) {
    return "PurchasedStoreItems_" + std::string(GameUI::StoreItemTypeName(itemType));
  }
  /// "StoreItemInUse_Shirt" and so on.
  static std::string StoreItemInUse(GameUI::StoreItemType itemType) {
    return "StoreItemInUse_" + std::string(GameUI::StoreItemTypeName(itemType));
  }

  // The purchased-items text holds one token "_<id>_" per item in purchase order ("_3__7_").
  // Matching whole tokens keeps item 1 apart from item 11.

  static std::string PurchasedItemToken(int itemId) { return "_" + std::to_string(itemId) + "_"; }
  static bool HoldsPurchasedItem(std::string_view purchased, int itemId) {
    return purchased.find(PurchasedItemToken(itemId)) != std::string_view::npos;
  }
  /// The text after purchasing `itemId` (unchanged when it already holds the item).
  static std::string WithPurchasedItem(std::string_view purchased, int itemId) {
    std::string text(purchased);
    if (!HoldsPurchasedItem(purchased, itemId)) text += PurchasedItemToken(itemId);
    return text;
  }
};
