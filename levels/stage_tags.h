#pragma once
// The collider tag names that scene objects carry and the game compares, and the marker types the
// stage loader writes.

#include <string_view>

#include "engine/scene/game_object.h"
#include "levels/stage_marker.h"

struct Tags {
  static constexpr std::string_view Obstacle = "Obstacle";
  static constexpr std::string_view Player = "Player";
  static constexpr std::string_view AiDecisionPoint = "AiDecisionPoint";
  static constexpr std::string_view FallingRoad = "FallingRoad";
  static constexpr std::string_view Swing = "Swing";
  static constexpr std::string_view Ground = "Ground";
  static constexpr std::string_view ObstacleTransparencyPoint = "ObstacleTransparencyPoint";
  static constexpr std::string_view MovePoint = "MovePoint";
  static constexpr std::string_view BonusSuccess = "BonusSuccess";
  static constexpr std::string_view Ramp = "Ramp";
};

/// Marker type on a finish stage's root that points at its particle object.
inline constexpr std::string_view kLevelEndParticleMarker = "LevelEndParticleScript";

/// The marker of `type` on `object` itself, or null.
inline StageMarker* FindMarker(const engine::GameObject& object, std::string_view type) {
  std::vector<StageMarker*> markers;
  object.GetComponents<StageMarker>(markers);
  for (StageMarker* m : markers)
    if (m->type == type) return m;
  return nullptr;
}
inline StageMarker* FindLevelEndParticle(const engine::GameObject& stageRoot) {
  return FindMarker(stageRoot, kLevelEndParticleMarker);
}
