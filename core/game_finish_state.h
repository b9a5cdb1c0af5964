#pragma once
// Outcome of the last race as far as the season is concerned.

#include <cstdint>

enum class GameFinishState : int32_t {
  Failed = 0,
  LevelCompleted = 1,  // a stage was won and the season goes on
  SeasonCompleted = 2,
};
