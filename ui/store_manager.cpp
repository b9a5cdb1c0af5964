/*
 * Runs the store: tabs, selection, purchases, the item in use and the rewarded coins. A click goes
 * through OnItemClicked, which puts an owned item to use and selects the tile, owned or not, for
 * the 3D preview. A purchase takes the gold, records the id and uses the item. What is owned and
 * in use lives in Prefs, not in this object, so the static queries also answer without a store.
 * InitializeStore must run after the tiles are built, since it gathers them and attaches the
 * buttons.
 */
#include "ui/store_manager.h"

#include <string>

#include "ads/ad_manager.h"
#include "ads/game_ads.h"
#include "core/game_manager.h"
#include "core/persisted_keys.h"
#include "core/player_pref_keys.h"
#include "engine/core/log.h"
#include "engine/render/texture.h"
#include "engine/scene/game_object.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/element.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"
#include "online/backend_manager.h"
#include "race/player_controller.h"
#include "ui/store_item_script.h"
#include "ui/store_model_script.h"
#include "util/single_instance.h"

namespace GameUI {
namespace {

GameManager* Game() { return GameManager::Instance.Get(); }
int Gold() { return Game() ? Game()->GoldCount() : 0; }

bool RewardedLoaded() {
  GameAds* ads = GameAds::Instance.Get();
  return ads && ads->GetReloadedRewarded();
}

}  // namespace

void StoreManager::Awake() {
  // A store that fails to claim the instance must not register either, or queries could go to a
  // different store than Instance.
  if (!ToolScripts::ClaimSingleInstance(Instance, *this)) return;
  // Registered at once: the race dresses its AI racers from the store's shirts while it builds.
  StoreQueries::Register(this);
}

void StoreManager::OnDestroy() {
  StoreQueries::Unregister(this);  // only when it is the registered one
  ToolScripts::ReleaseSingleInstance(Instance, *this);
}

void StoreManager::OnEnable() {
  // The subscription lives as long as rewardedReady_ holds it; OnDisable drops it by assigning an
  // empty one.
  rewardedReady_ = AdManager::OnRewardedReady.Subscribe([this] { AdManager_OnRewardedReady(); });
}

void StoreManager::OnDisable() { rewardedReady_ = {}; }

void StoreManager::AdManager_OnRewardedReady() {
  if (coinRewardButton) coinRewardButton->Owner().SetActive(true);
}

// The tiles must be gathered before SelectTab looks for the one in use. Call this once: each call
// adds another listener to the buttons, so after a second call a single press would run
// OnBuyPressed twice.
void StoreManager::InitializeStore() {
  for (size_t i = 0; i < typeDatas.size(); ++i) typeDatas[i].Initialize(static_cast<int>(i));
  SelectTab(0);
  if (buyButton) buyButton->onClick.AddListener([this] { OnBuyPressed(); });
  if (coinRewardButton) coinRewardButton->onClick.AddListener([this] { OnCoinPressed(); });
  // Gold changes refresh the tiles too, because the lock icons and the buy button depend on what
  // the player can afford.
  gold_ = GameManager::GoldCountChanged.Subscribe([this](int gold) {
    if (goldText) goldText->SetText(std::to_string(gold));
    UpdateUi();
  });
  if (goldText) goldText->SetText(std::to_string(Gold()));
}

void StoreManager::OnBuyPressed() {
  // Without enough gold nothing happens (the button is not interactable then either).
  if (_selectedStoreItem && Gold() >= _selectedStoreItem->price) PurchaseItem(*_selectedStoreItem);
}

void StoreManager::OnCoinPressed() {
  GameAds* ads = GameAds::Instance.Get();
  if (!ads || !ads->GetReloadedRewarded()) return;
  // Subscribed for this one video: whichever of the two events comes first drops both
  // subscriptions, so a close after the reward finds nothing to do and the reward is paid once.
  coinReward_ = GameAds::OnWatchVideoGiftEvent.Subscribe([this] { GetCoinRewardSuccess(); });
  coinClosed_ = GameAds::OnWatchVideoGiftCloseEvent.Subscribe([this] { GetCoinRewardFail(); });
  ads->Show_RewardedVideo(1);
}

void StoreManager::GetCoinRewardSuccess() {
  coinReward_ = {};
  coinClosed_ = {};
  int received = 0;
  {
    engine::PrefsBatch batch;  // the gold and the count together
    if (GameManager* game = Game()) game->SetGoldCount(game->GoldCount() + kCoinReward);
    received = persisted::GetCoinRVTime.Read() + 1;
    persisted::GetCoinRVTime.Write(received);
  }
  // Sent after the batch has ended, with the new total: a stored count of 4 is saved and sent as
  // 5.
  if (BackendManager* backend = BackendManager::instance.Get()) backend->SavePlayerData("GetCoinRV", received);
}

void StoreManager::GetCoinRewardFail() {
  coinReward_ = {};
  coinClosed_ = {};
}

void StoreManager::Show(bool show) {
  shown_ = show;
  if (root) {
    root->Group() = {show ? 1.0f : 0.0f, show, show};
    root->GroupChanged();
  }
  if (StoreModelScript* model = storeModel.Get()) {
    // The coin button needs a loaded video; if none is ready yet, AdManager_OnRewardedReady shows
    // the button later.
    if (coinRewardButton) coinRewardButton->Owner().SetActive(RewardedLoaded());
    model->Owner().SetActive(show);
  }
}

void StoreManager::SelectTab(int tabIndex) {
  selectedTab_ = tabIndex;
  // Puts the preview back to the items in use, which undoes an unowned item the player was trying
  // on. This comes before the loop, because the click on the dance in use starts it and
  // StopAnimation would end it again.
  if (StoreModelScript* model = storeModel.Get()) {
    if (StoreItemScript* character = TileInUse(StoreItemType::Character))
      model->SetActiveCharacter(character->characterPrefabId);
    if (StoreItemScript* shirt = TileInUse(StoreItemType::Shirt)) model->SetCharacterTexture(shirt->shirtTexture);
    model->StopAnimation();
  }
  for (size_t i = 0; i < typeDatas.size(); ++i) {
    ItemTypeData& data = typeDatas[i];
    const bool selected = static_cast<int>(i) == tabIndex;
    if (selected) {
      // Opening a tab acts like a click on the tile in use, so the tab starts with that item
      // selected and previewed. Tiles of the other tabs are refreshed when their own tab opens.
      const int inUse = ItemIdInUse(data.type);
      for (StoreItemScript* tile : data.Items) {
        if (tile->itemId == inUse) OnItemClicked(*tile);
        tile->UpdateUi();
      }
    }
    if (data.tab) {
      engine::ui::Element& tab = data.tab->Owner();
      if (engine::ui::Image* image = tab.GetImage()) image->SetColor(selected ? selectedTabColor : unselectedTabColor);
      tab.SetSizeDelta(selected ? selectedTabSize : unselectedTabSize);
    }
    if (data.itemContainer) {
      data.itemContainer->SetActive(selected);
      ScrollToTop(data);
    }
  }
}

void StoreManager::ScrollToTop(ItemTypeData& data) {
  if (auto* scroll = data.itemContainer->Get<engine::ui::ScrollView>()) scroll->SetNormalizedPosition(0.0f);
}

void StoreManager::OnItemClicked(StoreItemScript& tile) {
  const bool owned = IsItemPurchased(tile);
  // Use comes before selection because SelectItem refreshes the tiles' texts from the stored id;
  // the other way round the clicked tile would still read "Use".
  if (owned) UseItem(tile);
  if (buyButton) buyButton->Owner().SetActive(!owned);
  SelectItem(tile);
}

// Shows the item on the preview model without touching the player or the stored choice, so unowned
// items can be tried on.
void StoreManager::SelectItem(StoreItemScript& tile) {
  if (StoreModelScript* model = storeModel.Get()) {
    switch (tile.itemType) {
      case StoreItemType::Character: model->SetActiveCharacter(tile.characterPrefabId); break;
      case StoreItemType::Animation: model->PlayAnimation(tile.animationClipId); break;
      case StoreItemType::Shirt: model->SetCharacterTexture(tile.shirtTexture); break;
      default:
        engine::Log::Warning("StoreManager: item {} has an unknown kind {}", tile.itemId, static_cast<int>(tile.itemType));
        return;
    }
  }
  if (const ItemTypeData* data = DataOf(tile.itemType))
    for (StoreItemScript* other : data->Items) other->ItemSelected(other->itemId == tile.itemId);
  _selectedStoreItem = &tile;
  UpdateBuyButton();
}

// Does not test the gold itself; OnBuyPressed has done so. With 500 gold and a price of 300 it
// leaves 200, adds the id to the kind's purchase string and puts the item to use.
void StoreManager::PurchaseItem(StoreItemScript& tile) {
  {
    // Gold, the token and the item in use reach the file together or not at all.
    engine::PrefsBatch batch;
    if (GameManager* game = Game()) game->SetGoldCount(game->GoldCount() - tile.price);
    const std::string& key = PlayerPrefKeys::PurchasedStoreItems(tile.itemType);
    engine::Prefs::SetString(key, PlayerPrefKeys::WithPurchasedItem(engine::Prefs::GetString(key), tile.itemId));
    if (buyButton) buyButton->Owner().SetActive(false);
    UseItem(tile);
  }
  UpdateUi();
}

void StoreManager::UpdateUi() {
  if (_selectedStoreItem)
    if (const ItemTypeData* data = DataOf(_selectedStoreItem->itemType))
      for (StoreItemScript* tile : data->Items) tile->UpdateUi();
  UpdateBuyButton();
}

void StoreManager::UpdateBuyButton() {
  if (!_selectedStoreItem) return;
  if (buyButtonPriceText) buyButtonPriceText->SetText(std::to_string(_selectedStoreItem->price));
  if (buyButton) buyButton->SetInteractable(Gold() >= _selectedStoreItem->price);
}

bool StoreManager::IsItemPurchased(const StoreItemScript& tile) {
  if (tile.price == 0 || tile.defaultItem) return true;
  return PlayerPrefKeys::HoldsPurchasedItem(engine::Prefs::GetString(PlayerPrefKeys::PurchasedStoreItems(tile.itemType)),
                                            tile.itemId);
}

int StoreManager::ItemIdInUse(StoreItemType kind) {
  const StoreManager* store = Instance.Get();
  const ItemTypeData* data = store ? store->DataOf(kind) : nullptr;
  // Until the player has chosen, the kind's default id counts as in use; without a store or an
  // entry for the kind it is 0.
  return engine::Prefs::GetInt(PlayerPrefKeys::StoreItemInUse(kind), data ? data->DefaultItemId : 0);
}

// Ownership is up to the callers. The choice is stored even when there is no player to dress.
void StoreManager::UseItem(const StoreItemScript& tile) {
  PlayerController* player = PlayerController::Instance.Get();
  switch (tile.itemType) {
    case StoreItemType::Character:
      // The model id of the item: the item's own id and its model id may differ in the item file.
      if (player) player->SetCharacterType(tile.characterPrefabId);
      break;
    case StoreItemType::Shirt:
      if (player) player->SetCharacterTexture(tile.shirtTexture);
      // Listeners should take the texture passed here: the id is stored further down, so
      // ShirtInUse() still goes by the previous id at this point.
      StoreQueries::ShirtInUseChanged.Invoke(tile.shirtTexture);
      break;
    case StoreItemType::Animation:
      if (player) player->SetAnimation(tile.animationClipId);
      break;
  }
  engine::Prefs::SetInt(PlayerPrefKeys::StoreItemInUse(tile.itemType), tile.itemId);
}

const ItemTypeData* StoreManager::DataOf(StoreItemType kind) const {
  for (const ItemTypeData& data : typeDatas)
    if (data.type == kind) return &data;
  return nullptr;
}

StoreItemScript* StoreManager::GetItemWithData(StoreItemType kind, int itemId) const {
  if (const ItemTypeData* data = DataOf(kind))
    for (StoreItemScript* tile : data->Items)
      if (tile->itemId == itemId) return tile;
  return nullptr;
}

// Compares the texture object, not its picture. Tiles and catalogue share one texture per shirt,
// so a texture taken from either is found.
StoreItemScript* StoreManager::GetItemDataFromTexture(const engine::Texture* texture) const {
  if (!texture) return nullptr;
  if (const ItemTypeData* data = DataOf(StoreItemType::Shirt))
    for (StoreItemScript* tile : data->Items)
      if (tile->shirtTexture.get() == texture) return tile;
  return nullptr;
}

// Null just when the kind has no tiles. With a stored id 7 that no tile has and a default id 0, it
// gives tile 0, and failing that the first tile.
StoreItemScript* StoreManager::TileInUse(StoreItemType kind) const {
  const ItemTypeData* data = DataOf(kind);
  if (!data || data->Items.empty()) return nullptr;
  if (StoreItemScript* tile = GetItemWithData(kind, ItemIdInUse(kind))) return tile;
  // A stored id no tile has (an item taken out of the file): the default item stands in, and the
  // stored id is kept, so the item comes back if the file gets it back.
  if (StoreItemScript* tile = GetItemWithData(kind, data->DefaultItemId)) return tile;
  return data->Items.front();
}

std::shared_ptr<engine::Texture> StoreManager::ShirtInUse() const {
  StoreItemScript* tile = TileInUse(StoreItemType::Shirt);
  return tile ? tile->shirtTexture : nullptr;
}

int StoreManager::AnimationInUse() const {
  StoreItemScript* tile = TileInUse(StoreItemType::Animation);
  return tile ? tile->animationClipId : 0;
}

int StoreManager::CharacterInUse() const {
  StoreItemScript* tile = TileInUse(StoreItemType::Character);
  return tile ? tile->characterPrefabId : 0;
}

std::optional<engine::Color> StoreManager::ShirtColorOf(const engine::Texture* texture) const {
  if (!texture) return std::nullopt;
  if (StoreItemScript* tile = GetItemDataFromTexture(texture)) return tile->shirtColor;
  // Before the tiles are gathered (the race dresses its racers while the scene is built).
  for (const StoreItemDefinition& item : catalog.Of(StoreItemType::Shirt))
    if (item.shirtTexture.get() == texture) return item.shirtColor;
  return std::nullopt;
}

// Reads the catalogue, not the tiles, so it works while the scene is being built; the list is
// empty when no shirt matches.
std::vector<std::shared_ptr<engine::Texture>> StoreManager::AiShirts(bool special) const {
  std::vector<std::shared_ptr<engine::Texture>> shirts;
  for (const StoreItemDefinition& item : catalog.Of(StoreItemType::Shirt))
    if (item.special == special) shirts.push_back(item.shirtTexture);
  return shirts;
}

}  // namespace GameUI
