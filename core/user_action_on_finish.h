#pragma once
// The player's answer on a result screen.

#include <cstdint>

enum class UserActionOnFinish : int32_t {
  Nothing = 0,
  TryAgain = 1,
  Exit = 2,
  NextLevel = 3,
  CompleteSeason = 4,
  PlayBonusAgain = 5,
};
