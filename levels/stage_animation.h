#pragma once
// An obstacle's authored property animation on the object that carries it, with its track targets
// found when the template was built. The obstacles module turns it into the animation component
// when the stage set is assembled; the stage itself never reads it.

#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "levels/stage_template.h"

class StageAnimation : public engine::Component {
 public:
  StageAnimationDef definition;
  /// One per track of the definition, in order; the object the track drives.
  std::vector<engine::Ref<engine::GameObject>> targets;

  void OnCloned(const engine::CloneMap& map) override;
};
