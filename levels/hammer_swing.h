#pragma once
// A hammer that swings like a pendulum across the track, from the stage's "HammerSwing" marker
// (`angle` in degrees either side of hanging straight down, `period` in seconds, `phase` as a
// share of the period). It turns its object about the object's own forward axis, so the head
// sweeps from one side of the track to the other and leaves a gap at either end of the swing.
//
// A stand-in until the obstacle animation tracks drive the hammers: without any motion a hammer
// hangs in the middle of the track, and a racer in the middle lane is knocked down there on every
// try. The stage's obstacle time is not driven by it (the stage still reports none).
//
// The hammer is a kinematic body turned by swept moves: its head then carries the velocity of the
// swing into a contact, and it hits a racer at rest as well. (Scenery moved by transform writes is
// teleported, and a body asleep under it never hears of it.)

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {
class GameObject;
class Rigidbody;
}  // namespace engine

class HammerSwing : public engine::Component {
 public:
  float angle = 0.0f;
  float period = 0.0f;
  float phase = 0.0f;

  /// Puts a swing (and its kinematic body) next to every "HammerSwing" marker below `stageRoot`
  /// that has none yet.
  static void AttachAll(engine::GameObject& stageRoot);
  /// The swing's angle in degrees at game time `time`; 0 for a period of 0 or less.
  float AngleAt(float time) const;

  void Awake() override;
  void FixedUpdate() override;

 private:
  engine::Quat _rest = engine::Quat::Identity();
  engine::Ref<engine::Rigidbody> _body;
};
