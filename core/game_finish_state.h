#pragma once
// Outcome of the last race as far as the season is concerned.

#include <cstdint>

#include "core/user_action_on_finish.h"

enum class GameFinishState : int32_t {
  Failed = 0,
  LevelCompleted = 1,  // a stage was won and the season goes on
  SeasonCompleted = 2,
};

/// What a player picks on the result screen when nothing tempts them otherwise: the next level
/// after a won stage, the completed season after a won season, another try after a loss.
inline UserActionOnFinish NaturalChoice(GameFinishState state) {
  switch (state) {
    case GameFinishState::LevelCompleted: return UserActionOnFinish::NextLevel;
    case GameFinishState::SeasonCompleted: return UserActionOnFinish::CompleteSeason;
    default: return UserActionOnFinish::TryAgain;
  }
}
