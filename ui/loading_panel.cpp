/*
 * Drives the launch overlay as one routine started by Start: wait, hand over to the game manager,
 * fade, destroy. The fade acts on the first child of the canvas root; without one the timing still
 * runs, but nothing fades.
 */
#include "ui/loading_panel.h"

#include <cmath>

#include "core/game_manager.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "util/basic_coroutine_handler.h"

namespace GameUI {

const char* LoadingPanel::TextFor(float elapsed) {
  // The text repeats every 2 s and changes each half second: 2.7 s gives p = 0.7 and one dot.
  float p = std::fmod(elapsed, 2.0f);
  return p < 0.5f ? "Loading" : p < 1.0f ? "Loading." : p < 1.5f ? "Loading.." : "Loading...";
}

void LoadingPanel::Start() { StartRoutine(Loading()); }

engine::Routine LoadingPanel::Loading() {
  if (auto* canvas = GetComponent<engine::ui::Canvas>(); canvas && canvas->Root().ChildCount() > 0)
    _canvasGroup = &canvas->Root().Child(0);
  if (_canvasGroup) {
    _canvasGroup->Group().alpha = 1.0f;
    _canvasGroup->GroupChanged();
  }
  // The animation and the wait are timed apart, as two timers started in the same frame.
  float elapsed = 0.0f;
  // Development mode skips the wait and goes straight to the full bar and the game's start.
  if (!GameManager::DEVELOPMENT_MODE()) {
    while (elapsed < kLoadingSeconds) {
      if (loadingText) loadingText->SetText(TextFor(elapsed));
      if (loadingBarImage) loadingBarImage->SetFillAmount(elapsed / kLoadingSeconds);
      co_await engine::NextFrame();
      elapsed += engine::Time::DeltaTime();
    }
  }
  if (loadingBarImage) loadingBarImage->SetFillAmount(1.0f);
  // Called while the overlay is still opaque, so what the game sets up here is covered until the
  // fade begins.
  if (GameManager* game = GameManager::Instance.Get()) game->LoadingFinished();
  float fade = 0.0f;
  while (fade < kFadeSeconds) {
    if (_canvasGroup) {
      _canvasGroup->Group().alpha = 1.0f - fade / kFadeSeconds;
      _canvasGroup->GroupChanged();
    }
    co_await engine::NextFrame();
    fade += engine::Time::DeltaTime();
  }
  // Destroys the object that owns this component, so it must stay the last step.
  GetScene().Destroy(Owner());
}

}  // namespace GameUI
