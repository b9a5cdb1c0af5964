#pragma once
// A trigger in front of an obstacle that would hide the player (a wall it climbs behind): while
// the player is behind it the obstacle's renderer shows a see-through material. The stage and
// the race make it opaque again (a failure, a completed stage, a new level).

#include <memory>

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "levels/stage_obstacles.h"

class ObstacleTransparencyCheckPoint : public StageTransparencyPoint {
 public:
  engine::Ref<engine::MeshRenderer> meshRenderer;
  std::shared_ptr<engine::Material> defaultMaterial;
  std::shared_ptr<engine::Material> transparentMaterial;

  void MakeObstacleTransparent(bool value) override;
  /// Every check point of the scene opaque.
  static void MakeAllObstaclesVisible() { StageTransparencyPoint::MakeAllObstaclesVisible(); }

  void OnCloned(const engine::CloneMap& map) override;
};
