/*
 * Drives the race HUD from the race's events and one countdown routine. Bind finds the parts, Init
 * subscribes to level and score changes, and each Show(true) starts the countdown afresh, which
 * ends by raising onCountDownCompleted. Score changes also move the level bar, so nothing here
 * polls the race every frame.
 */
#include "ui/game_play_ui.h"

#include <fmt/format.h>

#include "audio/game_sounds.h"
#include "core/level.h"
#include "core/season_manager.h"
#include "engine/core/log.h"
#include "engine/time/time.h"
#include "engine/ui/element.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite_file.h"
#include "engine/ui/text.h"
#include "levels/level_manager.h"
#include "race/actor_controller_base.h"
#include "race/game_play_manager.h"
#include "race/touch_manager.h"

namespace GameUI {
namespace {

constexpr const char* kCountDownPictures[] = {"countdown_3", "countdown_2", "countdown_1", "countdown_go"};

void SetNumber(engine::ui::Text* text, int value) {
  if (!text) return;
  char buffer[16];
  // Sixteen characters hold any int, sign included. No terminator is written, so the length comes
  // from the returned end pointer.
  auto end = fmt::format_to_n(buffer, sizeof buffer, "{}", value).out;
  text->SetText(std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

bool CurrentLevelIsBonus() {
  LevelManager* levels = LevelManager::Instance.Get();
  return levels && levels->CurrentLevel && levels->CurrentLevel->levelType == LevelType::BonusLevel;
}

}  // namespace

void GamePlayUi::Bind() {
  scoreText = Part("top/score").GetText();
  currentLevelText = Part("top/levelBar/current/text").GetText();
  nextLevelText = Part("top/levelBar/next/text").GetText();
  levelBarImage = Part("top/levelBar/track/fill").GetImage();
  countDownImage = Part("countDown").GetImage();
  if (!countDownImage) countDownImage = &Part("countDown").AddImage();
  // The big picture must not catch the touches meant for the game, since the player may already
  // hold the screen during the countdown.
  countDownImage->SetRaycastTarget(false);
  countDownImage->Owner().SetActive(false);
  holdToRunText = &Part("hint");
  countDownSprites.clear();
  // A picture that can't be loaded is left out, which also shortens the countdown by one step.
  for (const char* name : kCountDownPictures)
    if (engine::ui::SpritePtr sprite = engine::ui::ContentSprite(name)) countDownSprites.push_back(sprite);
}

void GamePlayUi::Init() {
  GamePlayManager* race = GamePlayManager::Instance.Get();
  if (!race) return;
  // The subscriptions are kept in members because the callbacks use `this`; they must not outlive
  // the panel.
  levelInitialized_ = race->onLevelInitialized.Subscribe([this](LevelPtr) {
    int season = SeasonManager::CurrentSeason();
    SetNumber(currentLevelText, season);
    SetNumber(nextLevelText, season + 1);
    RefreshLevelBar();
  });
  scoreChanged_ = race->onScoreChanged.Subscribe([this](int score) {
    RefreshLevelBar();
    SetNumber(scoreText, score);
  });
  SetNumber(scoreText, race->Score());
}

void GamePlayUi::RefreshLevelBar() {
  GamePlayManager* race = GamePlayManager::Instance.Get();
  LevelManager* levels = LevelManager::Instance.Get();
  // Without actors there is no player to measure, and a track length of zero would end in a
  // division by zero.
  if (!levelBarImage || !race || !levels || race->actors.empty() || levels->TotalLevelLength() <= 0) return;
  // The first actor is taken as the player: 150 of 600 units fill a quarter of the bar.
  if (ActorControllerBase* player = race->actors.front().Get())
    levelBarImage->SetFillAmount(player->CompletedPathLength() / levels->TotalLevelLength());
}

void GamePlayUi::Show(bool value) {
  UiPanelBase::Show(value);
  // A countdown still running is stopped without raising its event, so hiding the panel doesn't
  // start a race.
  StopRoutine(countDown_);
  touched_ = {};
  if (!value) {
    if (countDownImage) countDownImage->Owner().SetActive(false);
    return;
  }
  countDown_ = StartRoutine(StartCountDown());
  GamePlayManager* race = GamePlayManager::Instance.Get();
  bool started = race && race->isGameStarted;
  if (holdToRunText) holdToRunText->SetActive(!started);
  // The hint goes with the first touch of the race (touches on the panels never reach the game).
  if (ToolScripts::TouchManager* touch = ToolScripts::TouchManager::Instance.Get())
    touched_ = touch->onTouchBegan.Subscribe([this](const ToolScripts::TouchInput&) { OnTouchBegan(); });
}

// A finger put down during the countdown already holds for the start.
void GamePlayUi::OnTouchBegan() {
  if (holdToRunText) holdToRunText->SetActive(false);
}

// Four pictures take 3 s in a normal race and 1.6 s in the bonus level. The step is chosen as in
// StartCountDown, and the two must stay alike.
float GamePlayUi::CountDownSeconds() const {
  return static_cast<float>(countDownSprites.size()) * (CurrentLevelIsBonus() ? kBonusStepSeconds : kStepSeconds);
}

engine::Routine GamePlayUi::StartCountDown() {
  engine::ui::Element& picture = countDownImage->Owner();
  picture.SetActive(true);
  const float step = CurrentLevelIsBonus() ? kBonusStepSeconds : kStepSeconds;
  // The sound gets the number of pictures still to come, so four pictures pass 3, 2, 1 and 0.
  // Without pictures the loop is skipped and the countdown completes at once.
  for (size_t i = 0; i < countDownSprites.size(); ++i) {
    // 3, 2, 1 and then the start sound with the last picture.
    if (GameSounds* sounds = GameSounds::Instance.Get()) sounds->PlayCountdown(static_cast<int>(countDownSprites.size() - 1 - i));
    countDownImage->SetSprite(countDownSprites[i]);
    countDownImage->SetNativeSize();
    for (float elapsed = 0; elapsed < step; elapsed += engine::Time::DeltaTime()) {
      // Each picture starts again at scale 1 and nears 1.375 by the end of a 0.75 s step.
      picture.SetScale(1.0f + 0.5f * elapsed);
      co_await engine::NextFrame();
    }
  }
  picture.SetActive(false);
  onCountDownCompleted.Invoke();
}

}  // namespace GameUI
