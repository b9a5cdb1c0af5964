#pragma once
// The kinds of store items. Their names (not their numbers) are part of persisted keys.
// Awaiting the store: it adds the item data and the store screen around this enumeration.

#include <cstdint>
#include <string_view>

namespace GameUI {

enum class StoreItemType : int32_t { Shirt = 0, Animation = 1, Character = 2 };

constexpr std::string_view StoreItemTypeName(StoreItemType type) {
  switch (type) {
    case StoreItemType::Shirt: return "Shirt";
    case StoreItemType::Animation: return "Animation";
    case StoreItemType::Character: return "Character";
  }
  return "Unknown";
}

}  // namespace GameUI
