#pragma once
// The one global random generator. Float draws in [a, b] can return both ends; integer draws
// in [a, b) never return b. Seeded, it replays exactly on every platform (xoshiro128**).

#include <cstdint>

#include "engine/core/math.h"

namespace engine {

class Random {
 public:
  static void InitState(uint32_t seed);
  /// Float in [min, max], both ends included.
  static float Range(float min, float max);
  /// Integer in [min, max); returns min when max <= min.
  static int Range(int min, int max);
  /// Float in [0, 1], both ends included.
  static float Value();
  static Vec3 OnUnitSphere();
  static Vec3 InsideUnitSphere();
  static Vec2 InsideUnitCircle();
  /// Raw 32 random bits.
  static uint32_t NextUInt();

  struct State {
    uint32_t s[4];
  };
  static State GetState();
  static void SetState(const State& state);
};

}  // namespace engine
