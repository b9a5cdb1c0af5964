#pragma once
// The levels parsed from the tuning value LevelInfo.

#include "core/level.h"

class FirebaseLevels {
 public:
  LevelPtrList levels;
};
