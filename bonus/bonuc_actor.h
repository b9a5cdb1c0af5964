#pragma once
// The record of one bonus racer: where it stands in the level's flow, its scene object and the
// two components the driver works through, and the world position of its slot while it walks
// there.

#include "engine/core/math.h"
#include "engine/scene/object.h"

namespace engine {
class GameObject;
}
class ActorCollision;
class ActorControllerBase;

struct BonucActor {
  enum class ActorState {
    waiting = 0,   // in the crowd; moved by the player's hold
    moving = 1,    // past a "MovePoint" zone; runs on by itself
    success = 2,   // reached a "BonusSuccess" zone; walking to its formation slot
    finished = 3,  // standing in its slot
    died = 4,      // knocked out, for the rest of the level
    dancing = 5,   // arrived after the level was completed
  };

  ActorState playerState = ActorState::waiting;
  engine::Ref<engine::GameObject> player;
  engine::Ref<ActorCollision> actorCollision;
  engine::Ref<ActorControllerBase> actor;
  engine::Vec3 targetPosition;

  /// Waiting, with the two components found on `player`.
  explicit BonucActor(engine::GameObject& player);
};
