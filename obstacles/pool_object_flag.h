#pragma once
// Marks a pooled instance with the template it was made from.

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

namespace ToolScripts {

class PoolObjectFlag : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Spawner;
};

}  // namespace ToolScripts
