#pragma once
// The AI racers' shared settings that start-up copies from the tuning values.
// Awaiting the race subsystem: the AI racer itself (a racer subclass) joins these statics.

namespace AI {

class AIController {
 public:
  static inline float DefaultAiMistakeRate = 0.1f;
  static inline float MinAiMistakeRate = 0.2f;
};

}  // namespace AI
