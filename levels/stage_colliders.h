#pragma once
// Adds the physics collider a stage node asks for.

#include <memory>

#include "engine/render/mesh.h"
#include "engine/scene/game_object.h"
#include "levels/stage_template.h"

/// `mesh` is the node's own mesh (for mesh colliders), or null.
void AddStageCollider(engine::GameObject& object, const StageColliderDef& collider,
                      const std::shared_ptr<engine::Mesh>& mesh);
