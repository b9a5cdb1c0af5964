#pragma once
// One key of a keyframed curve.

namespace engine {

/// A key: the curve passes through `value` at `time`. The tangents are slopes (value per unit of
/// time) of the curve arriving at the key (`inTangent`) and leaving it (`outTangent`). An infinite
/// tangent makes the span on that side of the key a step (see AnimationCurve).
struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;

  constexpr Keyframe() = default;
  constexpr Keyframe(float time_, float value_) : time(time_), value(value_) {}
  constexpr Keyframe(float time_, float value_, float inTangent_, float outTangent_)
      : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_) {}
  constexpr bool operator==(const Keyframe&) const = default;
};

}  // namespace engine
