#include "levels/stage_marker.h"

#include "engine/scene/scene.h"

void StageMarker::OnCloned(const engine::CloneMap& map) {
  target = map.Map(target);
  secondTarget = map.Map(secondTarget);
}
