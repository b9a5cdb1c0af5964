#pragma once
// The race's part of the game scene: the level builder with the authored stage templates, the
// racers (the player first), the touch manager, and the game camera on its rig below the player.
// The race manager is handed its racers and camera here. Call after the game's start-up objects
// exist (the race manager among them).

#include <string>

namespace engine {
class Scene;
}

struct RaceSceneOptions {
  /// Content folder with stages/, racers/ and animators/; empty = the source tree's.
  std::string contentRoot;
};

void BuildRaceScene(engine::Scene& scene, const RaceSceneOptions& options = {});
