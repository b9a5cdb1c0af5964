/*
 * Turns the store's JSON item list into a StoreCatalog with at least one item of each kind. Load
 * and Parse differ in where the text comes from; both pass the parsed value to FromValue, which
 * reads one array per kind, drops faulty or repeated entries and lets FillEmptyKinds complete the
 * empty lists. Input that cannot be parsed gives the whole built-in catalogue. Problems are
 * logged, not returned, so the caller cannot tell a fallback from a full load by the result type.
 */
#include "ui/store_catalog.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/json/json_file.h"
#include "engine/json/record_reader.h"
#include "engine/render/texture.h"

namespace GameUI {
namespace {

using engine::json::RecordReader;

constexpr int kShirtTextureSize = 32;
/// Finish dances the store may sell: the animator's dances below the lose dances.
constexpr int kFirstLoseDance = 15;

struct KindFile {
  StoreItemType type;
  std::string_view field;
};
constexpr KindFile kKinds[] = {
    {StoreItemType::Shirt, "shirts"}, {StoreItemType::Animation, "dances"}, {StoreItemType::Character, "characters"}};

// The range test is negated as a whole so that NaN, for which both comparisons are false, is
// refused too.
bool InUnitRange(engine::Color c) {
  for (float v : {c.r, c.g, c.b, c.a})
    if (!(v >= 0.0f && v <= 1.0f)) return false;
  return true;
}

void ReadShirt(RecordReader& r, StoreItemDefinition& item) {
  r.Required("shirtColor", item.shirtColor);
  if (!InUnitRange(item.shirtColor)) r.Fail("shirtColor", "colour values must lie in 0 … 1");
  // Starts as the shirt colour, so a pattern without a patternColor comes out in one colour.
  engine::Color second = item.shirtColor;
  r.Optional("patternColor", second);
  if (!InUnitRange(second)) r.Fail("patternColor", "colour values must lie in 0 … 1");
  ShirtPattern pattern = ShirtPattern::Plain;
  r.Enum("pattern", pattern,
         {{"plain", ShirtPattern::Plain},
          {"hoops", ShirtPattern::Hoops},
          {"stripes", ShirtPattern::Stripes},
          {"dots", ShirtPattern::Dots},
          {"checks", ShirtPattern::Checks},
          {"halves", ShirtPattern::Halves}},
         engine::json::Presence::Optional);
  r.Optional("special", item.special);
  item.shirtTexture = DrawShirtTexture(pattern, item.shirtColor, second, "Shirt_" + item.name);
}

// Errors are recorded in the reader and reading goes on, so one pass can report several bad fields
// of an item; the caller sees from the error count whether to keep it.
void ReadItem(RecordReader& r, StoreItemType type, StoreItemDefinition& item) {
  item.type = type;
  r.Required("itemId", item.itemId);
  r.Required("name", item.name);
  if (r.Optional("price", item.price) && item.price < 0) r.Fail("price", "must be 0 or more");
  r.Optional("defaultItem", item.defaultItem);
  r.Optional("picture", item.picture);
  switch (type) {
    case StoreItemType::Shirt: ReadShirt(r, item); break;
    case StoreItemType::Animation:
      if (r.Required("animationClipId", item.animationClipId) &&
          (item.animationClipId < 0 || item.animationClipId >= kFirstLoseDance))
        r.Fail("animationClipId", "must be a finish dance, 0 … 14");
      break;
    case StoreItemType::Character:
      if (r.Required("characterPrefabId", item.characterPrefabId) && item.characterPrefabId < 0)
        r.Fail("characterPrefabId", "must be 0 or more");
      break;
  }
}

// Id and price keep their 0 and the colour its white; defaultItem makes the item owned from the
// start and the one in use until the player picks another.
StoreItemDefinition BuiltInItem(StoreItemType type) {
  StoreItemDefinition item;
  item.type = type;
  item.defaultItem = true;
  item.name = type == StoreItemType::Shirt ? "White" : type == StoreItemType::Animation ? "Wave" : "Bean";
  if (type == StoreItemType::Shirt)
    item.shirtTexture = DrawShirtTexture(ShirtPattern::Plain, item.shirtColor, item.shirtColor, "Shirt_White");
  return item;
}

void FillEmptyKinds(StoreCatalog& catalog, const std::string& source) {
  for (const KindFile& kind : kKinds) {
    auto& list = catalog.items[static_cast<size_t>(kind.type)];
    if (!list.empty()) continue;
    engine::Log::Warning("{}: no {} could be read; the store offers the built-in one", source, kind.field);
    list.push_back(BuiltInItem(kind.type));
  }
}

}  // namespace

std::string StoreCatalog::DefaultPath() { return engine::Assets::Path("store/items.json"); }

StoreCatalog StoreCatalog::BuiltIn() {
  StoreCatalog catalog;
  for (const KindFile& kind : kKinds) catalog.items[static_cast<size_t>(kind.type)].push_back(BuiltInItem(kind.type));
  return catalog;
}

StoreCatalog StoreCatalog::Load(const std::string& path) {
  auto value = engine::json::ReadFile(path);
  if (!value) {
    engine::Log::Warning("StoreCatalog: {}; the store offers its built-in items", value.Error());
    return BuiltIn();
  }
  return FromValue(*value, path);
}

StoreCatalog StoreCatalog::Parse(std::string_view json, const std::string& source) {
  auto value = engine::json::Parse(json, source);
  if (!value) {
    engine::Log::Warning("StoreCatalog: {}; the store offers its built-in items", value.Error());
    return BuiltIn();
  }
  return FromValue(*value, source);
}

StoreCatalog StoreCatalog::FromValue(const engine::json::Value& value, const std::string& source) {
  StoreCatalog catalog;
  RecordReader r(value, source);
  for (const KindFile& kind : kKinds) {
    auto& list = catalog.items[static_cast<size_t>(kind.type)];
    // Made anew for each kind: a shirt and a dance may both have id 3, two shirts may not.
    std::set<int> ids;
    r.Array(kind.field, [&](RecordReader& entry, size_t) {
      // Each item is checked on its own: a bad one is skipped, its neighbours still load.
      const size_t errorsBefore = entry.Errors().size();
      StoreItemDefinition item;
      ReadItem(entry, kind.type, item);
      // An id is entered just for an entry without errors, so a faulty item does not block a later
      // good one with the same id. For two good shirts with id 4 the second insert fails, Fail
      // raises the error count, and the test below drops that shirt.
      if (entry.Errors().size() == errorsBefore && !ids.insert(item.itemId).second)
        entry.Fail("itemId", "repeats an id of this kind; the item is skipped");
      if (entry.Errors().size() == errorsBefore) list.push_back(std::move(item));
    });
  }
  if (!r.Ok()) engine::Log::Warning("StoreCatalog: {}", r.ErrorText());
  FillEmptyKinds(catalog, source);
  return catalog;
}

std::shared_ptr<engine::Texture> DrawShirtTexture(ShirtPattern pattern, engine::Color a, engine::Color b,
                                                  std::string name) {
  constexpr int n = kShirtTextureSize;
  std::vector<uint8_t> px(static_cast<size_t>(n * n * 4));
  // Tells whether a pixel takes the second colour. The repeating patterns have a period of 4 or 8
  // pixels, which divides 32, so no band or cell is cut off at the edge.
  auto second = [pattern](int x, int y) {
    switch (pattern) {
      case ShirtPattern::Plain: return false;
      case ShirtPattern::Hoops: return (y / 4) % 2 == 1;  // bands around the body
      case ShirtPattern::Stripes: return (x / 2) % 2 == 1;
      case ShirtPattern::Dots: {
        // Offsets from the centre of an 8 x 8 cell, giving a dot of radius 2: x = 6, y = 4 gives 2
        // and 0, and 4 <= 4 is inside; x = 7 gives 9, outside.
        const int cx = x % 8 - 4, cy = y % 8 - 4;
        return cx * cx + cy * cy <= 4;
      }
      case ShirtPattern::Checks: return ((x / 4) + (y / 4)) % 2 == 1;
      case ShirtPattern::Halves: return y >= n / 2;  // the upper half in the second colour
    }
    return false;
  };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const engine::Color c = second(x, y) ? b : a;
      // Rows follow one another, four bytes per pixel: x = 1, y = 2 starts at byte (2 * 32 + 1) *
      // 4 = 260.
      uint8_t* p = &px[static_cast<size_t>((y * n + x) * 4)];
      // Rounded, not cut off: 0.5 gives 127.5 and so 128. Colours that pass ReadShirt lie in 0 to
      // 1 and fit a byte.
      p[0] = static_cast<uint8_t>(std::lround(c.r * 255.0f));
      p[1] = static_cast<uint8_t>(std::lround(c.g * 255.0f));
      p[2] = static_cast<uint8_t>(std::lround(c.b * 255.0f));
      // The shirt is opaque whatever alpha the colour has.
      p[3] = 255;
    }
  auto texture = std::make_shared<engine::Texture>(std::move(name), n, n, std::move(px));
  texture->SetLinear(false);  // crisp pattern edges on the body
  return texture;
}

}  // namespace GameUI
