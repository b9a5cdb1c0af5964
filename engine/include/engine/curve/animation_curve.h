#pragma once
// A keyframed curve of one float over time: easing curves of animations, fill curves of bars.
//
// Between two keys the curve is a cubic Hermite whose end slopes are the out-tangent of the left
// key and the in-tangent of the right key. Tangents are slopes in value per unit of time, so they
// are scaled by the span's length before they enter the Hermite basis: a curve keeps its shape
// when its keys are spread over a longer time. Outside the keys the curve holds the first or the
// last value. A single key gives its value everywhere; a curve without keys gives 0. Values are
// not clamped: a curve may overshoot its keys' values.

#include <cstddef>
#include <initializer_list>
#include <span>
#include <vector>

#include "engine/curve/keyframe.h"

namespace engine {

class AnimationCurve {
 public:
  AnimationCurve() = default;
  /// Keys in any order; they are sorted by time (keys of equal time keep their order).
  AnimationCurve(std::initializer_list<Keyframe> keys);
  explicit AnimationCurve(std::span<const Keyframe> keys);

  /// A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  /// Flat at both ends, smooth in between (zero tangents).
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  /// One value everywhere.
  static AnimationCurve Constant(float value);

  /// The curve's value at `time`. Allocates nothing; a NaN time reads the first key.
  float Evaluate(float time) const;

  const std::vector<Keyframe>& Keys() const { return keys_; }
  int Length() const { return static_cast<int>(keys_.size()); }
  const Keyframe& operator[](int index) const { return keys_[static_cast<size_t>(index)]; }
  /// Replaces every key (sorted by time as in the constructor).
  void SetKeys(std::span<const Keyframe> keys);
  /// Inserts a key in time order and returns its index, or -1 (nothing changes) when a key with
  /// exactly that time already exists or the time is not a finite number.
  int AddKey(Keyframe key);
  int AddKey(float time, float value) { return AddKey(Keyframe{time, value}); }
  /// Replaces the key at `index` and returns its new index after re-sorting; -1 (nothing changes)
  /// when the index is out of range or the time is not a finite number.
  int MoveKey(int index, Keyframe key);
  void RemoveKey(int index);

  bool operator==(const AnimationCurve&) const = default;

 private:
  void SortKeys();
  int InsertAt(std::ptrdiff_t index, const Keyframe& key);

  std::vector<Keyframe> keys_;
};

}  // namespace engine
