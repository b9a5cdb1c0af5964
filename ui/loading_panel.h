#pragma once
// The loading overlay at launch: after its wait it starts the game's initialization.
// Awaiting the user interface: the loading text, the filling bar and the fade-out join the wait.

#include "core/game_manager.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/scene.h"

namespace GameUI {

class LoadingPanel : public engine::Component {
 public:
  /// Seconds of game time the overlay waits before initializing the game.
  static constexpr float kLoadingSeconds = 3.0f;

  void Start() override { StartRoutine(Loading()); }

 private:
  engine::Routine Loading() {
    if (!GameManager::DEVELOPMENT_MODE()) co_await engine::Seconds(kLoadingSeconds);
    if (GameManager* game = GameManager::Instance.Get()) game->LoadingFinished();
    GetScene().Destroy(Owner());
  }
};

}  // namespace GameUI
