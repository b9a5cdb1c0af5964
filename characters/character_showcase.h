#pragma once
// A stand of racers, each character model in a few of its poses (running, climbing, hanging on
// a swing and a rope, flying, dancing), with the props the poses hold on to. The app shows it
// with `race --showcase characters`, to look at the models and their poses without a race.

#include <string>

namespace engine {
class Scene;
}  // namespace engine

struct CharacterShowcaseOptions {
  std::string charactersDirectory;  // empty: the content folder's
  std::string animatorPath;         // empty: the content folder's
};

/// Builds the showcase into `scene`; returns the number of racers placed.
int BuildCharacterShowcase(engine::Scene& scene, const CharacterShowcaseOptions& options = {});

/// Every model standing in three rows, seen from the front, the side and behind, about as far from
/// the camera as the race camera keeps the player (`race --showcase models`).
int BuildModelLineup(engine::Scene& scene, const CharacterShowcaseOptions& options = {});
