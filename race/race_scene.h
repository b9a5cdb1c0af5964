#pragma once
// The race's part of the game scene: the level builder with the authored stage templates, the
// racers (the player first), the touch manager, the game camera on its rig below the player, and
// the bonus level's crowd (bonus/bonus_level_scene.h).
// The race manager is handed its racers and camera here. Call after the game's start-up objects
// exist (the race manager among them).

#include <functional>
#include <string>

#include "core/game_scene.h"

namespace engine {
class Scene;
}

struct RaceSceneOptions {
  /// Content folder with stages/, racers/ and animators/; empty = the source tree's.
  std::string contentRoot;
  /// The bonus level's crowd file; empty = bonus/crowd.json of the content folder.
  std::string bonusCrowdPath;
};

void BuildRaceScene(engine::Scene& scene, const RaceSceneOptions& options = {});

/// Registers the game's scene as the `race` executable plays it (the start-up objects, then the
/// race scene, then whatever `extras` adds: an autoplay, a menu stand-in, ...) and loads it at
/// the end of the frame.
void LoadGameScene(engine::Scene& scene, const GameStartOptions& options,
                   std::function<void(engine::Scene&)> extras = {}, RaceSceneOptions race = {});
