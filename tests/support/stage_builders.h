#pragma once
// Stages for scene tests and benchmarks: a stage on any track, a straight inactive template that
// the level builder copies into place, and one entry of a stage's movement table.

#include <vector>

#include "engine/core/math.h"
#include "engine/spline/spline.h"
#include "levels/movement_animation_data.h"

namespace engine {
class Scene;
}
class StageScript;

namespace testsupport {

/// An active stage object whose track runs through `points`.
StageScript& MakeStage(engine::Scene& scene, const std::vector<engine::Vec3>& points,
                       std::vector<MovementAnimationData> table = {},
                       engine::SplineType type = engine::SplineType::Linear);

/// An inactive stage template: a straight linear track of `length` along +z with `points` evenly
/// spaced points (segments of length / (points - 1)).
StageScript& StraightStageTemplate(engine::Scene& scene, float length, std::vector<MovementAnimationData> table = {},
                                   int points = 2);

/// One row of a stage's movement table: `type` at `speed` over percents [from, to].
MovementAnimationData Entry(int from, int to, MoveType type, float speed = 1.0f);

}  // namespace testsupport
