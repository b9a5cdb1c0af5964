/*
 * Swaps an obstacle's renderer between its opaque and see-through materials, and points a cloned
 * check point at the renderer of its own copy.
 */
#include "obstacles/obstacle_transparency_check_point.h"

#include "engine/scene/scene.h"

void ObstacleTransparencyCheckPoint::MakeObstacleTransparent(bool value) {
  engine::MeshRenderer* renderer = meshRenderer.Get();
  const auto& material = value ? transparentMaterial : defaultMaterial;
  if (renderer && material) renderer->SetSharedMaterial(material);
}

void ObstacleTransparencyCheckPoint::OnCloned(const engine::CloneMap& map) { meshRenderer = map.Map(meshRenderer); }
