/*
 * Plays a timed opponent search and calls the completion action at its end. Show(true) starts the
 * routine, which reveals the racers one after another, moves the bar and adds dots to the title,
 * while LateUpdate keeps the revealed nicknames above their racers. An index in players is also
 * the racer's index in the race's list, so both must keep the same order. Bind has to come before
 * Init, because Init measures the bar that Bind finds.
 */
#include "ui/searching_ui.h"

#include "core/game_manager.h"
#include "engine/core/random.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/time/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/element.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/window/screen.h"
#include "race/actor_controller_base.h"
#include "race/character_base.h"
#include "race/game_play_manager.h"

namespace GameUI {
namespace {

constexpr int kSlots = 8;

}  // namespace

void SearchingUi::Bind() {
  searchingText = Part("top/title").GetText();
  tipText = Part("tip").GetText();
  loadingBar = &Part("bar/fill");
  players.clear();
  for (int i = 0; i < kSlots; ++i) {
    engine::ui::Element& slot = Part("names/slot" + std::to_string(i));
    // A slot without a text gets one, so the entries of players are used without a null check.
    players.push_back(slot.GetText() ? slot.GetText() : &slot.AddText());
  }
}

void SearchingUi::Init() {
  _tips = {"Hold to move", "The last one is eliminated"};
  if (loadingBar) {
    // The authored size is the full bar. It must be read before the bar is emptied, or the target
    // widths of the search would be computed from 0.
    _loadingBarSizeDelta = loadingBar->Transform().sizeDelta;
    SetBarWidth(0);
  }
}

void SearchingUi::SetBarWidth(float width) {
  if (loadingBar) loadingBar->SetSizeDelta({width, _loadingBarSizeDelta.y});
}

void SearchingUi::Show(bool value) {
  UiPanelBase::Show(value);
  // Stopping first keeps two searches from running side by side when the panel is shown again.
  // Hiding the panel in mid-search also means the completion action is not run.
  StopRoutine(search_);
  showing_ = value;
  if (!value) return;
  SetBarWidth(0);
  for (engine::ui::Text* name : players) name->Owner().SetActive(false);
  search_ = StartRoutine(SearchPlayers());
  if (tipText && !_tips.empty())
    tipText->SetText(_tips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(_tips.size())))]);
}

// Whether a canvas above the panels' one takes presses at the middle of the screen (an advert).
bool SearchingUi::Covered() const {
  engine::ui::Element* hit = engine::ui::UiSystem::Raycast({engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.5f});
  return hit && root && hit->GetCanvas() != root->GetCanvas() && hit->GetCanvas() &&
         hit->GetCanvas()->SortingOrder() > root->GetCanvas()->SortingOrder();
}

// The search's time runs only while the screen shows it: an advert in front holds it.
float SearchingUi::SearchTime() const { return Covered() ? 0.0f : engine::Time::DeltaTime(); }

engine::Routine SearchingUi::Wait(float seconds) {
  for (float waited = 0; waited < seconds; waited += SearchTime()) co_await engine::NextFrame();
}

engine::Routine SearchingUi::SearchPlayers() {
  GamePlayManager* race = GamePlayManager::Instance.Get();
  // The search keeps its own list, so count and the indices hold while frames pass; a racer that
  // is gone by its turn is caught by the null check in reveal.
  GamePlayManager::ActorList racers = race ? race->GetActiveActors() : GamePlayManager::ActorList{};
  const int count = static_cast<int>(racers.size());
  title_ = "Searching for Other Players";
  if (searchingText) searchingText->SetText(title_);
  shown_ = count > 0 ? 1 : 0;
  auto reveal = [&](int i) {
    ActorControllerBase* racer = racers[static_cast<size_t>(i)].Get();
    if (!racer || i >= static_cast<int>(players.size())) return;
    GameManager* game = GameManager::Instance.Get();
    players[static_cast<size_t>(i)]->SetText(i == 0 && game ? game->Nickname() : racer->playerData.name);
    players[static_cast<size_t>(i)]->Owner().SetActive(true);
    racer->SetVisible(true);
  };
  if (count > 0) reveal(0);
  for (int i = 1; i < count; ++i) {
    const float barTime = engine::Random::Range(kMinWait, kMaxWait);
    const float from = loadingBar ? loadingBar->Transform().sizeDelta.x : 0.0f;
    // The first step covers two shares, the player's and the first opponent's: with 4 racers and a
    // full width of 400 the targets are 200, 300 and 400.
    const float to = _loadingBarSizeDelta.x * static_cast<float>(i + 1) / static_cast<float>(count);
    for (float elapsed = 0; elapsed < barTime; elapsed += SearchTime()) {
      SetBarWidth(from + (to - from) * (elapsed / barTime));
      co_await engine::NextFrame();
    }
    // The loop ends before drawing its last value, so the exact target is set here; the next step
    // reads it back as its start.
    SetBarWidth(to);
    co_await Wait(engine::Random::Range(kMinWait, kMaxWait));
    reveal(i);
    shown_ = i + 1;
    title_ += '.';
    if (searchingText) searchingText->SetText(title_);
  }
  co_await Wait(kFinalWait);
  if (_searchCompletedAction) _searchCompletedAction();
}

void SearchingUi::LateUpdate() {
  if (showing_) PlaceNames();
}

// Each nickname floats above its racer: the racer's head projected by the race camera, in the
// canvas units of the panel (origin bottom-left).
void SearchingUi::PlaceNames() {
  GamePlayManager* race = GamePlayManager::Instance.Get();
  engine::Camera* camera = race ? race->gameCamera.Get() : nullptr;
  if (!camera) camera = engine::Camera::Main();
  if (!race || !camera || !root) return;
  const engine::ui::Rect& area = root->LocalRect();
  const GamePlayManager::ActorList& racers = race->_activeActors;  // read in place: no copy per frame
  for (size_t i = 0; i < players.size() && i < racers.size(); ++i) {
    ActorControllerBase* racer = racers[i].Get();
    engine::ui::Element& label = players[i]->Owner();
    // Labels not yet revealed are inactive and need no position.
    if (!racer || !label.ActiveSelf()) continue;
    // The model stands in its lane, beside the racer's own origin.
    CharacterBase* model = racer->SelectedCharacter();
    engine::Rigidbody* body = model ? model->InnerRigidbody() : nullptr;
    engine::Vec3 feet = body ? body->Owner().GetTransform().Position() : racer->GetTransform().Position();
    engine::Vec3 head = feet + engine::Vec3{0, kNameHeight, 0};
    engine::Vec3 view = camera->WorldToViewportPoint(head);
    // The viewport point is a fraction of the panel: (0.5, 0.25) on an area of 1080 x 1920 gives
    // (540, 480).
    label.SetAnchoredPosition({view.x * area.width, view.y * area.height});
  }
}

}  // namespace GameUI
