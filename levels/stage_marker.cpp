/*
 * Passes the object references of a cloned marker or animation through the clone map.
 */
#include "levels/stage_marker.h"

#include "levels/stage_animation.h"

#include "engine/scene/scene.h"

void StageMarker::OnCloned(const engine::CloneMap& map) {
  target = map.Map(target);
  secondTarget = map.Map(secondTarget);
}

void StageAnimation::OnCloned(const engine::CloneMap& map) {
  for (auto& target : targets) target = map.Map(target);
}
