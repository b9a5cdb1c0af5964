#pragma once
// The authored stage set, loaded from content/stages/ and built into switched-off template
// objects that levels copy. Obstacle, fun and bonus stages are listed in stage-id order.

#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "levels/stage_template.h"
#include "levels/stage_template_set.h"

class StageLibrary {
 public:
  /// Loads every template of `contentRoot`/stages and builds it under a new, switched-off
  /// "Stage Templates" object. Broken files are skipped with a warning; so is a second start,
  /// finish or bonus finish stage.
  static StageTemplateSet Load(engine::Scene& scene, const std::string& contentRoot);
  /// Builds already loaded templates the same way.
  static StageTemplateSet Build(engine::Scene& scene, const std::vector<StageTemplate>& stages,
                                const std::string& contentRoot);
  /// The content folder of a source checkout (this repository's content/).
  static std::string DefaultContentRoot();
};
