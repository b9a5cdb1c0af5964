#pragma once
// A racer's identity. The race carries the finishers' records into the next race of a season.

#include <memory>
#include <string>

#include "engine/core/math.h"

namespace engine {
class Texture;
}

struct PlayerData {
  /// Nickname on the search screen, leaderboard and result screens.
  std::string name;
  /// The shirt texture on the character's material.
  std::shared_ptr<engine::Texture> skinTexture;
  /// characterId of the model in use.
  int characterTypeId = 0;
  /// The dance played on finishing (the animator's "DanceId").
  int finishAnimationId = 0;
  /// The colour the store gives the shirt; the race HUD tints the racer's progress with it.
  engine::Color skinColor = engine::Color::White();
};
