#pragma once
// What a stage needs of its obstacle's property animation: the phase of a track. The obstacles
// module's AnimationScript is one; the stage finds the first among its children on creation and
// reports its track 0 to the AI decision points, without including the obstacles module.

#include "engine/scene/component.h"

class ObstacleAnimation : public engine::Component {
 public:
  /// The signed phase of track `animDataIndex`: in [0, 1] running forward, negative running back.
  virtual float GetCurrentAnimTime(int animDataIndex) const = 0;
  virtual int TrackCount() const = 0;
};
