#pragma once
// One number for the state of a race at the end of a frame: every racer's place, turn, stage,
// distance, uprightness and animator state, and the global generator's state. Two runs that agree
// on it frame after frame have played the same race; the first frame where they differ is where a
// replay left its recording.

#include <cstdint>

namespace replay {

class RaceStateHash {
 public:
  /// The hash now (racers of the race manager; just the generator without one). Allocates nothing.
  static uint64_t Compute();
};

}  // namespace replay
