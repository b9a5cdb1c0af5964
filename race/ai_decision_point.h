#pragma once
// A trigger box in front of a timed obstacle where an AI racer stops and watches the obstacle's
// animation time, going again when that time lies in one of the point's safe intervals. The
// judgement itself (how attentive, how exact, whether it errs) is the static decision math below;
// the component supplies the stage's current time and the race's AI power.

#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

class StageScript;

namespace AI {

class AiDecisionPoint : public engine::Component {
 public:
  /// Obstacle animation times (start, end) at which going is safe.
  std::vector<engine::Vec2> properTimeIntervalToMove;
  /// The AI may stand here and judge with its full, fallible judgement; otherwise it goes only
  /// while the time lies strictly inside a safe interval.
  bool actorCanWaitHere = true;
  /// A strong AI may pass without stopping.
  bool actorCanMakeComboHere = false;
  /// Depth (z size) of the point's box, found on creation.
  float Length = 1.0f;

  /// Finds the stage above and the box depth; takes the authored values from the stage marker.
  void Awake() override;

  /// The point on `object`, created from its authored marker on first use; null when the object
  /// is no decision point.
  static AiDecisionPoint* For(engine::GameObject& object);
  /// Gives every decision point of `stage` its component now (a level being built), so that no
  /// component is made in the middle of a race.
  static void AttachAll(const StageScript& stage);

  StageScript* GetStage() const { return _stage; }
  /// Current system: the racer's forward value `f` shifts the interval slightly later.
  bool IsCurrentTimeProper(float characterForwardSpeed, bool makeMistake, bool instantly) const;
  /// Former system: a per-frame chance that peaks at the interval's centre.
  bool IsCurrentTimeProper(float characterForwardSpeed, bool instantly, float mistakeRate) const;
  /// Whether the current time lies in the window the AI goes in: inside the interval, or for a
  /// mistake just outside it (the judgement of the current system without its attention draw).
  bool IsCurrentTimeInWindow(float characterForwardSpeed, bool makeMistake) const;
  /// The interval holding the current time, else the nearest one (earlier wins ties); -1 if none.
  int GetClosestTimeIntervalIndex() const;

  /// The stage's obstacle time, or kNoAnimation when there is no stage or no obstacle animation.
  float CurrentTime() const;

  // The decision math, free of the scene so that every rule can be checked on its own.
  static constexpr float kNoAnimation = -2.0f;
  static int ClosestIntervalIndex(const std::vector<engine::Vec2>& intervals, float t);
  /// Current system for time `t`, AI power `power` and exponent `mathPower`.
  static bool IsTimeProper(engine::Vec2 interval, float t, float f, bool makeMistake, bool instantly, int power,
                           float mathPower);
  /// The current system's window for `t`, without the attention draw.
  static bool InTimeWindow(engine::Vec2 interval, float t, float f, bool makeMistake, int power);
  /// Former system for time `t` and frame time `dt`.
  static bool IsTimeProperFormer(engine::Vec2 interval, float t, float f, bool instantly, float mistakeRate, float dt);

 private:
  bool ApplyMarker();
  StageScript* _stage = nullptr;
  bool _markerRead = false;
};

}  // namespace AI
