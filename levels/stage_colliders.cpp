#include "levels/stage_colliders.h"

void AddStageCollider(engine::GameObject&, const StageColliderDef&, const std::shared_ptr<engine::Mesh>&) {}
