/*
 * Builds stages for tests inside a caller's scene: StraightStageTemplate computes evenly spaced
 * points, hands them to MakeStage, then deactivates the result.
 */
#include "support/stage_builders.h"

#include <utility>

#include "engine/scene/scene.h"
#include "levels/stage_script.h"

namespace testsupport {

StageScript& MakeStage(engine::Scene& scene, const std::vector<engine::Vec3>& points,
                       std::vector<MovementAnimationData> table, engine::SplineType type) {
  engine::GameObject& o = scene.CreateObject("stage");
  StageScript& stage = o.AddComponent<StageScript>();
  stage.animationTypeData = std::move(table);
  stage.SetTrack(engine::Spline::FromPositions(points, type));
  return stage;
}

StageScript& StraightStageTemplate(engine::Scene& scene, float length, std::vector<MovementAnimationData> table,
                                   int points) {
  std::vector<engine::Vec3> positions;
  // Dividing by points - 1 puts the last point exactly at the length: length 100 with 5 points
  // gives z = 0, 25, 50, 75, 100. It needs at least two points, since one would divide zero by
  // zero.
  for (int i = 0; i < points; ++i) positions.push_back({0, 0, length * static_cast<float>(i) / (points - 1)});
  StageScript& stage = MakeStage(scene, positions, std::move(table));
  // MakeStage leaves its object active, so a template has to be switched off here.
  stage.Owner().SetActive(false);
  return stage;
}

MovementAnimationData Entry(int from, int to, MoveType type, float speed) {
  MovementAnimationData e;
  e.animationRange = {from, to};
  e.moveType = type;
  e.speedFactor = speed;
  return e;
}

}  // namespace testsupport
