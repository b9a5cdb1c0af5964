#include "ui/stand_in_panels.h"

#include <fmt/format.h>

#include "audio/game_sounds.h"
#include "core/game_finish_state.h"
#include "core/game_manager.h"
#include "core/season_manager.h"
#include "engine/time/time.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "engine/window/screen.h"
#include "engine/ui/text.h"
#include "race/actor_controller_base.h"
#include "race/game_play_manager.h"
#include "ui/ui_manager.h"
#include "util/single_instance.h"

namespace GameUI {
namespace {

engine::ui::Text* TextAt(engine::ui::Element& e) { return e.GetText() ? e.GetText() : &e.AddText(); }

engine::ui::Button& ButtonAt(engine::ui::Element& e) {
  if (auto* b = e.Get<engine::ui::Button>()) return *b;
  return e.Add<engine::ui::Button>();
}

}  // namespace

void SearchingUi::Show(bool value) {
  UiPanelBase::Show(value);
  StopRoutine(routine_);
  if (value) routine_ = StartRoutine(Search());
}

// Whether a canvas above the panels' one takes presses at the middle of the screen (an advert).
bool SearchingUi::Covered() const {
  engine::ui::Element* hit = engine::ui::UiSystem::Raycast({engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.5f});
  return hit && root && hit->GetCanvas() != root->GetCanvas() && hit->GetCanvas() &&
         hit->GetCanvas()->SortingOrder() > root->GetCanvas()->SortingOrder();
}

engine::Routine SearchingUi::Search() {
  float waited = 0.0f;
  while (waited < kSearchSeconds) {
    co_await engine::NextFrame();
    if (!Covered()) waited += engine::Time::DeltaTime();
  }
  // The real search screen shows the opponents joining one by one.
  if (GamePlayManager* race = GamePlayManager::Instance.Get())
    for (const auto& ref : race->GetActiveActors())
      if (ActorControllerBase* racer = ref.Get()) racer->SetVisible(true);
  if (onCompleted_) onCompleted_();
}

void GamePlayUi::Show(bool value) {
  UiPanelBase::Show(value);
  StopRoutine(routine_);
  if (value) routine_ = StartRoutine(CountDown());
}

engine::Routine GamePlayUi::CountDown() {
  engine::ui::Text* text = TextAt(Part("countDown"));
  for (int left = 3; left >= 0; --left) {
    text->SetText(left > 0 ? std::to_string(left) : std::string("GO!"));
    GameSounds* sounds = GameSounds::Instance.Get();
    if (left > 0 && sounds) sounds->PlayCountdown(left);
    co_await engine::Seconds(kStepSeconds);
    if (left == 1) {
      if (GameSounds* s = GameSounds::Instance.Get()) s->PlayCountdown(0);
      onCountDownCompleted.Invoke();
    }
  }
  text->SetText("");
}

void LevelCompletedUi::Init() {
  continueButton = &ButtonAt(Part("continue"));
  continueButton->onClick.AddListener([] {
    if (GameManager* game = GameManager::Instance.Get())
      game->SetUserActionOnFinish(NaturalChoice(SeasonManager::Instance().GameFinishState));
  });
  exitButton = &ButtonAt(Part("exit"));
  exitButton->onClick.AddListener([] {
    if (GameManager* game = GameManager::Instance.Get()) game->SetUserActionOnFinish(UserActionOnFinish::Exit);
  });
}

void LevelCompletedUi::UpdateFinishUi(LevelPtr, int rank) {
  GameFinishState state = SeasonManager::Instance().GameFinishState;
  TextAt(Part("title"))->SetText(state == GameFinishState::Failed ? "The last one is eliminated" : fmt::format("Place {}", rank));
  const char* label = state == GameFinishState::SeasonCompleted ? "Complete season"
                      : state == GameFinishState::LevelCompleted ? "Next level" : "Try again";
  TextAt(Part("continue/label"))->SetText(label);
}

void BonusLoadingUi::Show(bool value) {
  UiPanelBase::Show(value);
  StopRoutine(routine_);
  if (value) routine_ = StartRoutine(Loading());
}

engine::Routine BonusLoadingUi::Loading() {
  co_await engine::Seconds(kLoadingTime);
  onBonusLevelLoaded.Invoke();
}

void BonusFinishUi::Init() {
  ButtonAt(Part("exit")).onClick.AddListener([] {
    if (GameManager* game = GameManager::Instance.Get()) game->SetUserActionOnFinish(UserActionOnFinish::Exit);
  });
}

void BonusFinishUi::SetupPanel(int completedActor) {
  TextAt(Part("title"))->SetText(fmt::format("{} racers reached the finish", completedActor));
}

void SettingsPanel::Init() {
  ButtonAt(Part("close")).onClick.AddListener([] {
    if (UiManager* ui = UiManager::Instance.Get()) ui->ShowPanel(UiPanelType::Previous);
  });
}

void StoreManager::Awake() { ToolScripts::ClaimSingleInstance(Instance, *this); }
void StoreManager::OnDestroy() { ToolScripts::ReleaseSingleInstance(Instance, *this); }

void StoreManager::Show(bool value) {
  if (!root) return;
  root->Group().SetVisible(value);
  root->GroupChanged();
}

}  // namespace GameUI
