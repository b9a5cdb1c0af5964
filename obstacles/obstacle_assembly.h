#pragma once
// Gives the stage templates their obstacles' behaviour: the property animation authored on a
// node becomes an AnimationScript, and the markers of the obstacle behaviours become their
// components. Runs once on the switched-off templates, so every copy a level makes carries them
// and wakes them with the stage.

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "levels/stage_template_set.h"

namespace ObstacleAssembly {

/// Attaches the behaviours below one stage template (or any object tree).
void Attach(engine::GameObject& stageRoot);
/// Attaches them to every template of the set.
void AttachAll(const StageTemplateSet& templates);
/// The scene-wide part: the explosion manager with its particle template.
void AddSceneObjects(engine::Scene& scene);

}  // namespace ObstacleAssembly
