#pragma once
// The kinds of store items. Their names (not their numbers) are part of persisted keys.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace GameUI {

enum class StoreItemType : int32_t { Shirt = 0, Animation = 1, Character = 2 };
inline constexpr size_t kStoreItemTypeCount = 3;

constexpr std::string_view StoreItemTypeName(StoreItemType type) {
  switch (type) {
    case StoreItemType::Shirt: return "Shirt";
    case StoreItemType::Animation: return "Animation";
    case StoreItemType::Character: return "Character";
  }
  return "Unknown";
}

}  // namespace GameUI
