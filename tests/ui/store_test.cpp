// The store: its item file, the order of the tiles, ownership by the purchase tokens, buying,
// the preview, a purchase that survives the process being killed right after it, and the
// whole road through the real store screen to a race in the bought shirt.
#include "ui/store_manager.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "characters/animator_vocabulary.h"
#include "core/game_manager.h"
#include "core/player_pref_keys.h"
#include "engine/animator/animator.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/render/texture.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/element.h"
#include "engine/ui/sprite_file.h"
#include "engine/ui/text.h"
#include "race/actor_controller_base.h"
#include "race/character_base.h"
#include "race/store_queries.h"
#include "support/scene_test.h"
#include "ui/item_type_data.h"
#include "ui/store_builder.h"
#include "ui/store_catalog.h"
#include "ui/store_item_script.h"
#include "ui/store_model_script.h"

namespace {

using GameUI::ItemTypeData;
using GameUI::StoreCatalog;
using GameUI::StoreItemScript;
using GameUI::StoreItemType;
using GameUI::StoreManager;

// Shirts priced out of file order, a free one, an expensive default, and ids 1 and 11 side by side.
constexpr const char* kItems = R"({
  "shirts": [
    {"itemId": 7, "name": "Seven", "price": 80, "shirtColor": [0.2, 0.4, 0.9]},
    {"itemId": 11, "name": "Eleven", "price": 150, "shirtColor": [0.9, 0.9, 0.1], "pattern": "dots",
     "patternColor": [0, 0, 0], "special": true},
    {"itemId": 0, "name": "Zero", "price": 500, "defaultItem": true, "shirtColor": [0.95, 0.55, 0.15]},
    {"itemId": 1, "name": "One", "price": 30, "shirtColor": [0.1, 0.8, 0.3]},
    {"itemId": 4, "name": "Free", "price": 0, "shirtColor": [0.6, 0.3, 0.8]},
    {"itemId": 3, "name": "Three", "price": 40, "shirtColor": [0.9, 0.2, 0.2]}
  ],
  "dances": [
    {"itemId": 0, "name": "Wave", "defaultItem": true, "animationClipId": 0},
    {"itemId": 2, "name": "Disco", "price": 60, "animationClipId": 2}
  ],
  "characters": [
    {"itemId": 0, "name": "Bean", "defaultItem": true, "characterPrefabId": 0},
    {"itemId": 1, "name": "Blob", "price": 300, "characterPrefabId": 1}
  ]
})";

// The item ids in the tiles' own order, so that a test can check a whole grid against one literal
// list.
std::vector<int> Ids(const std::vector<StoreItemScript*>& tiles) {
  std::vector<int> ids;
  for (const StoreItemScript* t : tiles) ids.push_back(t->itemId);
  return ids;
}

/// A store built from kItems inside a bare canvas, with a game manager holding the gold.
class StoreTest : public testsupport::SceneTest {
 protected:
  // Builds no store yet. Each test calls Open itself, after filling stored_ and with its own gold,
  // and the kill test needs the store to be created in the child process only.
  void SetUp() override { AddPhysicsWorld(); }

  // The order matters: the key-value store is installed first, then stored_ is written into it,
  // then the gold is set, and only then is the store built and initialized. Purchases written
  // after InitializeStore would come too late for the tile order that the sorting test expects.
  // The default path keeps everything in memory, so nothing carries over from one test to the
  // next.
  void Open(int gold, const std::string& prefsPath = std::string(engine::KeyValueStore::kInMemory)) {
    engine::Prefs::Install(engine::KeyValueStore::Open(prefsPath));
    for (auto& [key, value] : stored_) engine::Prefs::SetString(key, value);
    game_ = &Create("GameManager").AddComponent<GameManager>();
    game_->SetGoldCount(gold);
    engine::GameObject& ui = Create("Ui");
    auto& canvas = ui.AddComponent<engine::ui::Canvas>();
    engine::ui::Element& overlay = canvas.Root().AddChild("store");
    store_ = &GameUI::BuildStore(Scene(), ui.GetTransform(), overlay, StoreCatalog::Parse(kItems, "test items"));
    store_->InitializeStore();
    store_->Show(true);
    Step(2);
  }
  // Dereferences the lookup at once, so the id must exist in kItems under that type.
  StoreItemScript& Tile(StoreItemType type, int id) { return *store_->GetItemWithData(type, id); }
  // Tabs are numbered 0 for shirts, 1 for dances and 2 for characters, the same numbers that
  // SelectTab takes.
  const ItemTypeData& Tab(size_t i) { return store_->typeDatas[i]; }
  engine::ui::Button& Buy() { return *store_->buyButton; }
  // A null element counts as not shown. Only the element's own active flag is asked, not that of
  // its parents.
  bool Shown(const engine::ui::Element* e) { return e && e->ActiveSelf(); }
  // The raw record of purchases for one kind: empty when nothing was bought, "_7_" after buying
  // item 7, and "_11__1_" after 11 and then 1.
  std::string Purchased(StoreItemType type) {
    return engine::Prefs::GetString(PlayerPrefKeys::PurchasedStoreItems(type));
  }
  GameUI::StoreModelScript& Model() { return *store_->storeModel.Get(); }

  std::map<std::string, std::string> stored_;  // keys written before the store opens
  GameManager* game_ = nullptr;
  StoreManager* store_ = nullptr;
};

// Runs SortTiles on bare tiles without a scene or stored purchases, so the order depends on
// nothing but the price, the default flag and the ownership given in the table.
TEST(StoreTileOrder, CheaperFirstOwnedBeforeNotOwnedAndTheDefaultInFront) {
  // The three input lists run in parallel, one entry per tile, and must have the same length. The
  // expected order names tiles by their position in those lists.
  struct Case {
    const char* what;
    std::vector<int> prices;
    std::vector<bool> owned, defaults;
    std::vector<int> order;  // tile indices
  };
  // In the second case tiles 0 and 2 are owned at 30 and 20, so 2 comes before 0; the others cost
  // 10 and 5, so 3 comes before 1, although both are cheaper than the owned ones. In the last case
  // sorting gives 0, 2, 1 first. The first default in that sorted order is tile 2, not tile 1, so
  // 2 moves to the front and the result is 2, 0, 1.
  const Case cases[] = {
      {"by price", {30, 10, 20}, {false, false, false}, {false, false, false}, {1, 2, 0}},
      {"owned first, cheaper first within each group", {30, 10, 20, 5}, {true, false, true, false},
       {false, false, false, false}, {2, 0, 3, 1}},
      {"equal prices keep their order", {10, 10, 10}, {false, false, false}, {false, false, false}, {0, 1, 2}},
      {"the first default goes to the front", {50, 10, 40}, {true, false, true}, {false, false, true}, {2, 0, 1}},
      {"without a default the first stays first", {10, 20}, {true, true}, {false, false}, {0, 1}},
      {"of two defaults only the first moves", {10, 30, 20}, {true, true, true}, {false, true, true}, {2, 0, 1}},
  };
  for (const Case& c : cases) {
    // Sized once and never grown, because both the order list and the index map hold addresses of
    // these tiles. Only the pointers are sorted, so an address keeps naming the same table column.
    std::vector<StoreItemScript> tiles(c.prices.size());
    std::vector<StoreItemScript*> order;
    std::map<const StoreItemScript*, size_t> index;
    for (size_t i = 0; i < tiles.size(); ++i) {
      tiles[i].price = c.prices[i];
      tiles[i].defaultItem = c.defaults[i];
      order.push_back(&tiles[i]);
      index[&tiles[i]] = i;
    }
    // Ownership is passed in as a predicate, which lets the table decide it here instead of the
    // purchase records.
    ItemTypeData::SortTiles(order, [&](const StoreItemScript& t) { return c.owned[index[&t]]; });
    std::vector<int> got;
    for (const StoreItemScript* t : order) got.push_back(static_cast<int>(index[t]));
    EXPECT_EQ(got, c.order) << c.what;
  }
}

// Nothing is stored beforehand, so ownership and the items in use must follow from the item file
// alone, in all three tabs.
TEST_F(StoreTest, AFreshInstallShowsEachDefaultFirstInUseAndFreeItemsOwned) {
  Open(50);
  for (size_t i = 0; i < store_->typeDatas.size(); ++i) {
    const ItemTypeData& tab = Tab(i);
    ASSERT_FALSE(tab.Items.empty());
    StoreItemScript& first = *tab.Items.front();
    EXPECT_TRUE(first.defaultItem) << i;
    EXPECT_EQ(tab.DefaultItemId, first.itemId);
    EXPECT_EQ(StoreManager::ItemIdInUse(tab.type), first.itemId);
    // The grid shows the tiles in the same order.
    EXPECT_EQ(&first.Owner(), &first.Owner().Parent()->Child(0));
  }
  // Shirt 0 costs 500 and the player has 50, yet it must appear as owned and worn, because being
  // the default outweighs the price.
  StoreItemScript& zero = Tile(StoreItemType::Shirt, 0);
  EXPECT_EQ(zero.useText->GetText(), "Item in Use");
  EXPECT_TRUE(zero.IsSelected());
  EXPECT_FALSE(Shown(zero.pricePanel));  // a default item is owned whatever its price
  // Shirt 4 costs 0 and has no purchase token. It counts as owned but is not in use, so it offers
  // "Use" instead of a price or a lock.
  StoreItemScript& free = Tile(StoreItemType::Shirt, 4);
  EXPECT_TRUE(Shown(&free.useText->Owner()));
  EXPECT_EQ(free.useText->GetText(), "Use");
  EXPECT_FALSE(Shown(free.lockedPanel));
  EXPECT_FALSE(Shown(&Buy().Owner()));  // the default item is selected and owned
  EXPECT_EQ(store_->ShirtInUse(), zero.shirtTexture);
}

// The default 0 leads. Then come the owned shirts by price, the free 4 and the bought 11 at 150,
// and after them those for sale: 1 at 30, 3 at 40 and 7 at 80.
TEST_F(StoreTest, OwnedShirtsSortBeforeTheOthersInTheGrid) {
  stored_[PlayerPrefKeys::PurchasedStoreItems(StoreItemType::Shirt)] = "_11_";
  Open(50);
  EXPECT_EQ(Ids(Tab(0).Items), (std::vector<int>{0, 4, 11, 1, 3, 7}));
  // The sorted list and the elements on screen are separate structures, so the grid's children are
  // compared one by one with the list.
  const engine::ui::Element& grid = *Tile(StoreItemType::Shirt, 0).Owner().Parent();
  for (size_t i = 0; i < Tab(0).Items.size(); ++i) EXPECT_EQ(&grid.Child(i), &Tab(0).Items[i]->Owner()) << i;
}

// Tokens carry an underscore on both sides. "_11_" contains "_1" and "1_" but not "_1_", so a
// search for the whole token cannot take shirt 11 for shirt 1.
TEST_F(StoreTest, TheTokenOfOneNeverMatchesInsideTheTokenOfEleven) {
  stored_[PlayerPrefKeys::PurchasedStoreItems(StoreItemType::Shirt)] = "_11_";
  Open(100);
  StoreItemScript& one = Tile(StoreItemType::Shirt, 1);
  EXPECT_TRUE(StoreManager::IsItemPurchased(Tile(StoreItemType::Shirt, 11)));
  EXPECT_FALSE(StoreManager::IsItemPurchased(one));
  store_->OnItemClicked(one);
  // The buy button acts on the selected tile, so the click on the tile has to come first. Invoking
  // onClick runs the handler without a touch.
  Buy().onClick.Invoke();
  // A new token is appended complete with its own underscores, which leaves two of them between
  // neighbours. Sharing one would change the stored format that the lookup relies on.
  EXPECT_EQ(Purchased(StoreItemType::Shirt), "_11__1_");
  EXPECT_TRUE(StoreManager::IsItemPurchased(one));
  // The other kinds keep their own records.
  EXPECT_EQ(Purchased(StoreItemType::Character), "");
  // Character 1 has the same id as the shirt just bought. It stays unowned because each kind has
  // its own key.
  EXPECT_FALSE(StoreManager::IsItemPurchased(Tile(StoreItemType::Character, 1)));
}

// The same shirt at 80 gold is tried twice, first with 50 and then with 100, so the only thing
// that differs between refusal and purchase is the gold.
TEST_F(StoreTest, BuyingWithTooLittleGoldChangesNothingAndWithEnoughBuysAndWears) {
  Open(50);
  StoreItemScript& seven = Tile(StoreItemType::Shirt, 7);
  store_->OnItemClicked(seven);
  EXPECT_TRUE(Shown(&Buy().Owner()));
  EXPECT_FALSE(Buy().IsInteractable());
  EXPECT_EQ(store_->buyButtonPriceText->GetText(), "80");
  EXPECT_TRUE(Shown(seven.lockIcon));
  // Calling the handler directly goes past the disabled button, so the purchase itself has to
  // refuse when the gold is short.
  Buy().onClick.Invoke();  // pressed anyway
  EXPECT_EQ(game_->GoldCount(), 50);
  EXPECT_EQ(Purchased(StoreItemType::Shirt), "");
  // The failed attempt must not put the shirt on either: the default, id 0, stays in use although
  // shirt 7 is still selected.
  EXPECT_EQ(StoreManager::ItemIdInUse(StoreItemType::Shirt), 0);

  game_->SetGoldCount(100);  // the store follows the count
  // Nothing was clicked since the gold changed, so the button and the lock can only have been
  // refreshed by the change of the count.
  EXPECT_TRUE(Buy().IsInteractable());
  EXPECT_FALSE(Shown(seven.lockIcon));
  Buy().onClick.Invoke();
  // 100 minus the price of 80. The purchase also puts the shirt on, with no separate press of
  // "Use".
  EXPECT_EQ(game_->GoldCount(), 20);
  EXPECT_EQ(Purchased(StoreItemType::Shirt), "_7_");
  EXPECT_EQ(StoreManager::ItemIdInUse(StoreItemType::Shirt), 7);
  EXPECT_EQ(seven.useText->GetText(), "Item in Use");
  EXPECT_FALSE(Shown(&Buy().Owner()));
  EXPECT_FALSE(Shown(seven.pricePanel));
  EXPECT_EQ(store_->ShirtInUse(), seven.shirtTexture);
  // Locks show on what 20 gold cannot buy, and only there.
  EXPECT_TRUE(Shown(Tile(StoreItemType::Shirt, 1).lockIcon));
  EXPECT_TRUE(Shown(Tile(StoreItemType::Shirt, 3).lockIcon));
  EXPECT_TRUE(Shown(Tile(StoreItemType::Shirt, 11).lockIcon));
  EXPECT_FALSE(Shown(Tile(StoreItemType::Shirt, 4).lockIcon));  // free
}

TEST_F(StoreTest, APreviewedItemShowsOnTheModelAndATabSwitchPutsBackWhatIsInUse) {
  Open(50);
  StoreItemScript& eleven = Tile(StoreItemType::Shirt, 11);
  store_->OnItemClicked(eleven);
  // The reference is kept over all the tab switches below, which change the shirt, character and
  // dance of this one actor.
  ActorControllerBase& model = *Model().character.Get();
  EXPECT_EQ(model.playerData.skinTexture, eleven.shirtTexture);
  EXPECT_TRUE(Shown(&Buy().Owner()));
  EXPECT_EQ(StoreManager::ItemIdInUse(StoreItemType::Shirt), 0);  // previewing buys nothing

  // Shirt 11 was previewed but not bought, so leaving its tab must drop it before a character is
  // previewed.
  store_->SelectTab(2);
  store_->OnItemClicked(Tile(StoreItemType::Character, 1));
  EXPECT_EQ(model.SelectedCharacter()->characterId, 1);
  EXPECT_EQ(model.playerData.skinTexture, Tile(StoreItemType::Shirt, 0).shirtTexture);  // back to the shirt in use

  store_->SelectTab(1);
  EXPECT_EQ(model.SelectedCharacter()->characterId, 0);  // back to the character in use
  store_->OnItemClicked(Tile(StoreItemType::Animation, 2));
  // Taken only after the switch back to character 0, the last change of character in this test.
  engine::Animator& animator = *Model().CurrentAnimator();
  // The dance tile sets the animator's dance number to its clip id, here 2, and brings the dance
  // layer to full weight. A number of -1 means that no dance is playing.
  EXPECT_FLOAT_EQ(animator.GetFloat(AnimatorVocabulary::DanceId), 2.0f);
  EXPECT_FLOAT_EQ(animator.GetLayerWeight(GameUI::StoreModelScript::kDanceLayer), 1.0f);
  store_->SelectTab(0);
  EXPECT_FLOAT_EQ(animator.GetFloat(AnimatorVocabulary::DanceId), -1.0f);  // the dance stops
}

TEST_F(StoreTest, RacersTakeTheirShirtColourFromTheStoreItem) {
  Open(50);
  const StoreQueries& queries = StoreQueries::Current();
  // The race code reaches the store through the StoreQueries interface. The cast makes the two
  // addresses comparable even if that base does not lie at the start of StoreManager.
  EXPECT_EQ(&queries, static_cast<const StoreQueries*>(store_));
  StoreItemScript& three = Tile(StoreItemType::Shirt, 3);
  ActorControllerBase& racer = *Model().character.Get();
  // Only the texture is handed over. The colour has to be found through the store item that owns
  // this texture.
  racer.SetCharacterTexture(three.shirtTexture);
  EXPECT_EQ(racer.playerData.skinColor, three.shirtColor);
  // Plain shirts for every AI racer, the patterned one among the special.
  EXPECT_EQ(queries.AiShirts(false).size(), 5u);
  // Shirt 11 is the only one marked special, so the six shirts split into five and one. The plain
  // ones include shirts that the player does not own.
  ASSERT_EQ(queries.AiShirts(true).size(), 1u);
  EXPECT_EQ(queries.AiShirts(true)[0], Tile(StoreItemType::Shirt, 11).shirtTexture);
}

// The child process buys a shirt and dies at once, then the parent opens the file. The store is
// built only after the fork, so the parent shares no open database with the child.
TEST_F(StoreTest, APurchaseSurvivesTheProcessBeingKilledRightAfterIt) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("store_kill_" + std::to_string(getpid()) + ".sqlite"))
                               .string();
  // The process id keeps parallel runs apart, but ids are reused, so a file left by an earlier run
  // is removed first.
  std::filesystem::remove(path);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Open(100, path);
    store_->OnItemClicked(Tile(StoreItemType::Shirt, 7));
    Buy().onClick.Invoke();
    raise(SIGKILL);  // no flush, no close: only what the purchase committed is on the disk
    // Reached only if the signal fails to end the child. It leaves without running the rest of the
    // test a second time in the child.
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // An exit or a crash before the kill would make the checks on the file meaningless, so the child
  // must have died from exactly this signal.
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(WTERMSIG(status), SIGKILL);
  auto reopened = engine::KeyValueStore::Open(path);
  EXPECT_EQ(reopened->GetString(PlayerPrefKeys::PurchasedStoreItems(StoreItemType::Shirt)), "_7_");
  // The fallback of -1 is no item id and no gold count, so a missing key cannot pass for a stored
  // value.
  EXPECT_EQ(reopened->GetInt(PlayerPrefKeys::StoreItemInUse(StoreItemType::Shirt), -1), 7);
  // 100 minus 80: the payment must be on the disk together with the shirt, or a kill would give
  // the player one without the other.
  EXPECT_EQ(reopened->GetInt("GoldCount", -1), 20);
  // Closed before its files are deleted. The -wal and -shm files are SQLite's companions to the
  // database, and removing one that does not exist is no error.
  reopened.reset();
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

// Each faulty entry breaks a different rule: a negative price, an id used twice, an unknown
// pattern and a clip id out of range. The last one leaves the dances empty, which brings in the
// built-in dance.
TEST(StoreCatalogTest, ABadItemIsSkippedWithItsFieldNamedAndAnEmptyKindGetsTheBuiltIn) {
  std::vector<std::string> warnings;
  auto previous = engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
    if (level == engine::LogLevel::Warning) warnings.emplace_back(text);
  });
  StoreCatalog catalog = StoreCatalog::Parse(R"({
    "shirts": [
      {"itemId": 1, "name": "Good", "price": 10, "shirtColor": [1, 0, 0]},
      {"itemId": 2, "name": "Dear", "price": -5, "shirtColor": [1, 0, 0]},
      {"itemId": 1, "name": "Twin", "shirtColor": [0, 1, 0]},
      {"itemId": 3, "name": "Tartan", "shirtColor": [0, 0, 1], "pattern": "tartan"}
    ],
    "dances": [{"itemId": 0, "name": "Lose", "animationClipId": 16}],
    "characters": [{"itemId": 0, "name": "Bean", "defaultItem": true, "characterPrefabId": 0}]
  })", "items.json");
  StoreCatalog broken = StoreCatalog::Parse("{ not json", "broken.json");
  // Put back before the first assertion. A failing ASSERT leaves the function, and the sink would
  // then still refer to the local list of warnings.
  engine::Log::SetSink(previous);

  ASSERT_EQ(catalog.Of(StoreItemType::Shirt).size(), 1u);
  EXPECT_EQ(catalog.Of(StoreItemType::Shirt)[0].name, "Good");
  ASSERT_EQ(catalog.Of(StoreItemType::Animation).size(), 1u);  // the built-in dance stands in
  EXPECT_TRUE(catalog.Of(StoreItemType::Animation)[0].defaultItem);
  EXPECT_EQ(catalog.Of(StoreItemType::Character).size(), 1u);
  std::string all;
  for (const std::string& w : warnings) all += w + "\n";
  // The number in brackets is the position in the array counted from 0, not the item id: the price
  // of -5 belongs to item 2 at position 1.
  for (const char* expected : {"items.json: field \"shirts[1].price\"", "shirts[2].itemId", "shirts[3].pattern",
                               "dances[0].animationClipId", "broken.json"})
    EXPECT_NE(all.find(expected), std::string::npos) << expected << " in:\n" << all;
  // Text that cannot be parsed at all still gives a usable catalog, with one default item in every
  // kind.
  for (const auto& kind : broken.items) {
    ASSERT_EQ(kind.size(), 1u);
    EXPECT_TRUE(kind[0].defaultItem);
  }
  EXPECT_NE(broken.Of(StoreItemType::Shirt)[0].shirtTexture, nullptr);
}

TEST(StoreCatalogTest, TheAuthoredItemsLoadCleanlyEachWithItsTilePicture) {
  std::vector<std::string> warnings;
  auto previous = engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
    if (level == engine::LogLevel::Warning) warnings.emplace_back(text);
  });
  StoreCatalog catalog = StoreCatalog::Load(StoreCatalog::DefaultPath());
  engine::Log::SetSink(previous);
  // The message is only built when the check fails, that is when the list has a first entry to
  // show.
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  EXPECT_GE(catalog.Of(StoreItemType::Shirt).size(), 12u);
  // An exact count, unlike the minimums for shirts and characters: a dance added to or dropped
  // from the items file fails here until this number follows.
  EXPECT_EQ(catalog.Of(StoreItemType::Animation).size(), 15u);  // every finish dance of the animator
  EXPECT_GE(catalog.Of(StoreItemType::Character).size(), 5u);
  for (const auto& kind : catalog.items)
    for (const GameUI::StoreItemDefinition& item : kind) {
      SCOPED_TRACE(item.name);
      ASSERT_FALSE(item.picture.empty()) << "tools/render_store_tiles draws it";
      std::string error;
      EXPECT_NE(engine::ui::LoadSpriteFile(engine::Assets::Path("store/" + item.picture), &error), nullptr) << error;
    }
}

}  // namespace
