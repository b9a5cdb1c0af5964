#pragma once
// The procedural poses of the racer, by name. Each animator state names the pose that shows it
// (the state's "pose" field, else its own name); a pose is a function of the state's phase and
// of the blend parameters, so it needs no clip data and costs a handful of sines per frame.
//
// Phases run from 0 to 1 over the state: looping states repeat their cycle, one-shot states
// (climbing on, landing, ...) play from their first key to their last once.

#include <string_view>

#include "characters/pose.h"

namespace Poses {

/// The animator values that shape a pose beyond its phase.
struct PoseInputs {
  /// "Forward", 0 … 1: the run's stride and lean.
  float forward = 0;
  /// "Turn", −1 … 1: leaning and looking into a turn while running.
  float turn = 0;
};

class PoseLibrary {
 public:
  /// The id of "stand", the pose shown for states whose pose is unknown.
  static constexpr int kStand = 0;

  /// Id of the pose with this name, or -1.
  static int Find(std::string_view name);
  static int Count();
  /// The pose's name; empty for an id out of range.
  static std::string_view Name(int id);
  /// Whether the pose stands on its feet (the pose keeps the lower foot on the ground).
  static bool Grounded(int id);

  /// Writes the pose `id` at `phase` (clamped to [0, 1]) into `out`. Ids out of range give
  /// "stand". Allocates nothing.
  static void Evaluate(int id, float phase, const PoseInputs& inputs, Pose& out);

  /// Names of the dances by "DanceId": "dance0" … "dance19" (15 … 19 are the lose dances).
  static constexpr int kDanceCount = 20;
};

}  // namespace Poses
