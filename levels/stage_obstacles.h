#pragma once
// What the stage and the racers need of the obstacle behaviours that live in the obstacles
// module: a collapsing road to start and reset, a transparency check point to swap, the finish's
// particles to play. The obstacles module's components implement them, so levels/ and race/ call
// them without including that module.

#include <algorithm>
#include <vector>

#include "engine/core/event.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

class StageRacer;

class StageFallingRoad : public engine::Component {
 public:
  StageFallingRoad() = default;
  /// Copies authored settings; listeners of the original are not carried over.
  StageFallingRoad(const StageFallingRoad& other) : engine::Component(other) {}

  /// Raised once per part when that part begins to fall: the part, the racer that started it.
  engine::Event<engine::GameObject&, StageRacer*> onStageFallen;

  /// Starts the collapse once; later calls until a reset are ignored.
  virtual void StartFalling(StageRacer* triggeredActor) = 0;
  /// Every part back where it stood, trembling; the next racer starts the collapse again.
  virtual void ResetRoad() = 0;
  /// The road's parts, in fall order.
  virtual int PartCount() const = 0;
};

class StageTransparencyPoint : public engine::Component {
 public:
  /// See-through while `value`, opaque otherwise.
  virtual void MakeObstacleTransparent(bool value) = 0;

  /// Every live point of the scene shows its obstacle opaque.
  static void MakeAllObstaclesVisible() {
    // A copy: a point may be destroyed while it is made opaque.
    std::vector<StageTransparencyPoint*> points = Live();
    for (StageTransparencyPoint* point : points) point->MakeObstacleTransparent(false);
  }

  void Awake() override { Live().push_back(this); }
  void OnDestroy() override { std::erase(Live(), this); }

 private:
  static std::vector<StageTransparencyPoint*>& Live() {
    static std::vector<StageTransparencyPoint*> points;
    return points;
  }
};

class StageLevelEndParticle : public engine::Component {
 public:
  virtual void PlayParticle() = 0;
  virtual void StopParticle() = 0;
};
