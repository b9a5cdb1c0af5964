#pragma once
// What the race manager needs of the bonus level's crowd: the bonus racers to prepare when a bonus
// level is built, and the stage the bonus camera shows. The bonus racers controller (bonus/)
// implements it, so race/ never includes the bonus level's code.

#include <vector>

#include "engine/scene/object.h"

class ActorControllerBase;
class StageScript;

class BonusRacers {
 public:
  virtual ~BonusRacers() = default;
  /// Every bonus racer, in the crowd's order.
  virtual const std::vector<engine::Ref<ActorControllerBase>>& AllActors() const = 0;
  /// The stage the bonus camera follows; null before a bonus level is built.
  virtual StageScript* CurrentStage() const = 0;
};
