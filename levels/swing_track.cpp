/*
 * Rocks a stage's swings from the numbers on their markers. AttachAll adds the component and
 * copies the numbers, Awake keeps the rest rotation, and Update turns the object away from it by
 * the sine of game time. GetSwingPosition reads the live rotation back instead of the formula.
 */
#include "levels/swing_track.h"

#include <cmath>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/time/time.h"
#include "levels/stage_marker.h"

namespace {
constexpr std::string_view kSwingTrackMarker = "SwingTrack";
constexpr float kTwoPi = 6.28318530718f;
}  // namespace

void SwingTrack::AttachAll(engine::GameObject& stageRoot) {
  std::vector<StageMarker*> markers;
  stageRoot.GetComponentsInChildren<StageMarker>(markers, true);
  for (StageMarker* marker : markers) {
    if (marker->type != kSwingTrackMarker) continue;
    engine::GameObject& object = marker->Owner();
    if (object.GetComponent<SwingTrack>()) continue;
    auto& swing = object.AddComponent<SwingTrack>();
    swing.angle = marker->Number("angle");
    swing.period = marker->Number("period");
    swing.phase = marker->Number("phase");
  }
}

float SwingTrack::AngleAt(float time) const {
  // Phrased as a negation so that a NaN period also gives 0.
  if (!(period > 0.0f)) return 0.0f;
  return angle * std::sin(kTwoPi * (time / period + phase));
}

float SwingTrack::GetSwingPosition() const {
  // A swing without travel counts as arrived, which also avoids dividing by zero below.
  if (angle == 0.0f) return 1.0f;
  float e = GetTransform().LocalEulerAngles().x;
  // Brings the angle to a signed one: 350 becomes -10, which for an `angle` of 30 gives (30 + 10)
  // / 60, about 0.67.
  if (e > 180.0f) e -= 360.0f;
  // Start angle +angle, destination -angle: (a - e) / (a - b).
  return (angle - e) / (2.0f * angle);
}

void SwingTrack::Awake() { _rest = GetTransform().LocalRotation(); }

void SwingTrack::Update() {
  // Set from the rest rotation each frame, so no error builds up.
  GetTransform().SetLocalRotation(_rest * engine::Quat::AngleAxis(AngleAt(engine::Time::GameTime()), engine::Vec3::Right()));
}
