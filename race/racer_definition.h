#pragma once
// What a racer scene file describes: the racers, each with its character models, and the
// movement animations every model gets. Built into scene objects by racer_builder.h.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "levels/move_type.h"

namespace engine {
class GameObject;
}
class ActorControllerBase;

struct MoveAnimDefinition {
  MoveType moveType = MoveType::run;
  /// The animator layer; by default the move type's own number.
  int layerIndex = 0;
  float startDuration = 0.0f;
  float endDuration = 0.0f;
  /// The run's ramp per frame.
  float runAnimSmoothness = 0.1f;
};

struct CharacterModelDefinition {
  int characterId = 0;
  /// Body colour of the model.
  engine::Color color = engine::Color::White();
  /// Sideways lane of the inner body.
  float positionOffset = 0.0f;
};

struct RacerDefinition {
  std::string name;
  bool player = false;
  /// Neither the player nor an AI: a racer that only moves when told to (tests, benchmarks).
  bool plain = false;
  /// For a plain racer: adds the root's racer component (null: a plain ActorControllerBase), so
  /// that racers of other kinds (the bonus level's crowd) are built the same way.
  std::function<ActorControllerBase&(engine::GameObject&)> makeController;
  /// Base speed along the track; the opponent slots are authored a little off the player's.
  float actorSpeed = 2.0f;
  int finishAnimationId = 0;
  /// The first is the model shown at start.
  std::vector<CharacterModelDefinition> characters;
};

struct RacerSceneDefinition {
  /// The character animator, relative to the content folder.
  std::string animator = "animators/character.json";
  /// Folder of the character models (a loaded file gives it resolved); empty = capsule bodies.
  std::string charactersDir;
  /// One entry per move type, the run first.
  std::vector<MoveAnimDefinition> anims;
  std::vector<RacerDefinition> racers;
};

/// The ten movement animations with the game's timings: the run first, every move on the layer
/// of its own number.
std::vector<MoveAnimDefinition> DefaultMoveAnims();
/// The player and three AI racers, each with three models; what the game runs when the racer
/// scene file cannot be read.
RacerSceneDefinition DefaultRacerScene();
