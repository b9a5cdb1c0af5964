#pragma once
// The items the store sells, read from content/store/items.json (format in docs/store.md): shirts
// (a texture drawn from a small pattern, and the colour racers wearing it are shown in), finish
// dances (a dance number of the character animator) and characters (a character model id).
//
// The file is checked once. An item with a bad field is skipped with a warning naming the file and
// the field, the others still load; a file that cannot be read, or a kind left without any item,
// gets the built-in item of that kind (a white shirt, dance 0, model 0) so every tab has its
// default. Purchases are stored by item id, so a skipped item costs the player nothing: it is
// owned again once the file is mended.

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "ui/store_item_type.h"

namespace engine {
class Texture;
}

namespace GameUI {

/// How a shirt texture is drawn: one colour, or a pattern of the first two colours.
enum class ShirtPattern { Plain, Hoops, Stripes, Dots, Checks, Halves };

struct StoreItemDefinition {
  StoreItemType type = StoreItemType::Shirt;
  int itemId = 0;
  std::string name;
  int price = 0;
  bool defaultItem = false;
  /// The tile picture, relative to content/store (drawn by tools/render_store_tiles); empty or
  /// missing: the tile shows a plain picture of the item.
  std::string picture;
  // Shirts.
  std::shared_ptr<engine::Texture> shirtTexture;
  engine::Color shirtColor = engine::Color::White();
  /// AI racers draw plain shirts, and special ones more often in later seasons.
  bool special = false;
  // Dances: the animator's "DanceId".
  int animationClipId = 0;
  // Characters: the character model id.
  int characterPrefabId = 0;
};

struct StoreCatalog {
  /// Items of each kind in file order, indexed by StoreItemType.
  std::array<std::vector<StoreItemDefinition>, kStoreItemTypeCount> items;

  const std::vector<StoreItemDefinition>& Of(StoreItemType type) const { return items[static_cast<size_t>(type)]; }

  /// content/store/items.json of the game's content.
  static std::string DefaultPath();
  /// Reads `path`; every problem is logged as a warning, and what could not be read is replaced
  /// as the header says.
  static StoreCatalog Load(const std::string& path);
  static StoreCatalog Parse(std::string_view json, const std::string& source);
  /// One default item of each kind.
  static StoreCatalog BuiltIn();

 private:
  static StoreCatalog FromValue(const nlohmann::json& value, const std::string& source);
};

/// A 32 x 32 shirt texture of `pattern` in colours `a` and `b`.
std::shared_ptr<engine::Texture> DrawShirtTexture(ShirtPattern pattern, engine::Color a, engine::Color b,
                                                  std::string name);

}  // namespace GameUI
