#pragma once
// Names of the progress keys in the key-value store, the store-item key builders and the text
// format of the purchased-items key.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "ui/store_item_type.h"

class PlayerPrefKeys {
  /// One key per item kind, made once: the store's tiles look their keys up on every gold change,
  /// which happens in the frame a race is won.
  class KindKeys {
   public:
    explicit KindKeys(std::string_view prefix) : unknown_(Join(prefix, static_cast<GameUI::StoreItemType>(-1))) {
      for (size_t i = 0; i < GameUI::kStoreItemTypeCount; ++i)
        keys_[i] = Join(prefix, static_cast<GameUI::StoreItemType>(i));
    }
    const std::string& Of(GameUI::StoreItemType itemType) const {
      auto i = static_cast<size_t>(itemType);
      return i < keys_.size() ? keys_[i] : unknown_;
    }

   private:
    static std::string Join(std::string_view prefix, GameUI::StoreItemType itemType) {
      return std::string(prefix) + std::string(GameUI::StoreItemTypeName(itemType));
    }
    std::array<std::string, GameUI::kStoreItemTypeCount> keys_;
    std::string unknown_;
  };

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
  static const std::string& PurchasedStoreItems(GameUI::StoreItemType itemType) {
    static const KindKeys keys("PurchasedStoreItems_");
    return keys.Of(itemType);
  }
  /// "StoreItemInUse_Shirt" and so on.
  static const std::string& StoreItemInUse(GameUI::StoreItemType itemType) {
    static const KindKeys keys("StoreItemInUse_");
    return keys.Of(itemType);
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
