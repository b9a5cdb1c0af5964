#pragma once
// Turns a stage template into scene objects: the stage root with its StageScript, "Meshes" (the
// meshParent, everything that turns with the stage), the obstacle, the check points and the
// finish particle, each node with its mesh, collider, tag and marker.

#include <string>

#include "engine/scene/scene.h"
#include "levels/stage_script.h"
#include "levels/stage_template.h"

class StageBuilder {
 public:
  /// Builds `stage` under `parent` as an inactive template, ready to be copied into a level (the
  /// copy's StageScript wakes when the copy is switched on). Ramp recordings are read below
  /// `contentRoot`; a missing or broken recording leaves the ramp empty, with a warning.
  static StageScript& Build(engine::Scene& scene, const StageTemplate& stage, const std::string& contentRoot,
                            engine::Transform* parent = nullptr);
};
