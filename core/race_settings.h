#pragma once
// Race-wide values that the race manager owns and the stages read while moving racers. They live
// here, below both, so that levels/ reads the same value the race manager writes without
// including race/.

struct RaceSettings {
  /// Multiplies every racer's speed; set from the tuning value at start-up (always above 0).
  static inline float GlobalSpeedMultiplier = 1.0f;
};
