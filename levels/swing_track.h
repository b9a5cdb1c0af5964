#pragma once
// A swing of the swing stage rocking back and forth along the track, from its "SwingTrack" marker
// (`angle` in degrees either side of hanging straight down, `period` in seconds, `phase` as a
// share of the period): it turns its object about the object's own right axis by
// angle × sin(2π(t / period + phase)), t being game time.
//
// A stand-in until the obstacle animation tracks rock the swings; like them it tells the swing
// ride how far it has turned (SwingMotion): 0 at +angle (its start), 1 at −angle.

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "levels/swing_motion.h"

namespace engine {
class GameObject;
}

class SwingTrack : public engine::Component, public SwingMotion {
 public:
  float angle = 0.0f;
  float period = 0.0f;
  float phase = 0.0f;

  /// Puts a swing next to every "SwingTrack" marker below `stageRoot` that has none yet.
  static void AttachAll(engine::GameObject& stageRoot);
  /// The swing's angle in degrees at game time `time`; 0 for a period of 0 or less.
  float AngleAt(float time) const;

  /// See SwingMotion: from the live local angle, so it includes whatever turned the swing.
  float GetSwingPosition() const override;

  void Awake() override;
  void Update() override;

 private:
  engine::Quat _rest = engine::Quat::Identity();
};
