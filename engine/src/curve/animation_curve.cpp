#include "engine/curve/animation_curve.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {
namespace {

bool TimeBefore(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

// Cubic Hermite on the span [a, b] at normalised position s in [0, 1]. The tangents are slopes
// per unit of time, hence the scaling by the span's length.
float Hermite(const Keyframe& a, const Keyframe& b, float s) {
  float span = b.time - a.time;
  float s2 = s * s;
  float s3 = s2 * s;
  float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  float h10 = s3 - 2.0f * s2 + s;
  float h01 = -2.0f * s3 + 3.0f * s2;
  float h11 = s3 - s2;
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys)
    : AnimationCurve(std::span<const Keyframe>(keys.begin(), keys.size())) {}

AnimationCurve::AnimationCurve(std::span<const Keyframe> keys) { SetKeys(keys); }

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return AnimationCurve{{t0, v0, 0.0f, slope}, {t1, v1, slope, 0.0f}};
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve{{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}};
}

AnimationCurve AnimationCurve::Constant(float value) { return AnimationCurve{{0.0f, value}}; }

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  // Written so that a NaN time falls into the first branch.
  if (!(time > keys_.front().time)) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // The first key strictly after `time`; it exists and is not the first key (checks above).
  auto right = std::upper_bound(keys_.begin(), keys_.end(), time,
                                [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *right;
  const Keyframe& a = *(right - 1);
  // A step: an infinite tangent on either side of the span holds the left value.
  if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
  float span = b.time - a.time;
  if (!(span > 0.0f)) return b.value;
  return Hermite(a, b, (time - a.time) / span);
}

void AnimationCurve::SetKeys(std::span<const Keyframe> keys) {
  keys_.assign(keys.begin(), keys.end());
  SortKeys();
}

int AnimationCurve::AddKey(Keyframe key) {
  if (!std::isfinite(key.time)) return -1;
  auto at = std::lower_bound(keys_.begin(), keys_.end(), key, TimeBefore);
  if (at != keys_.end() && at->time == key.time) return -1;
  return InsertAt(at - keys_.begin(), key);
}

int AnimationCurve::MoveKey(int index, Keyframe key) {
  if (index < 0 || index >= Length() || !std::isfinite(key.time)) return -1;
  keys_.erase(keys_.begin() + index);
  auto at = std::upper_bound(keys_.begin(), keys_.end(), key, TimeBefore);
  return InsertAt(at - keys_.begin(), key);
}

void AnimationCurve::RemoveKey(int index) {
  if (index >= 0 && index < Length()) keys_.erase(keys_.begin() + index);
}

// By index: an iterator into the keys would not survive the insert's reallocation.
int AnimationCurve::InsertAt(std::ptrdiff_t index, const Keyframe& key) {
  keys_.insert(keys_.begin() + index, key);
  return static_cast<int>(index);
}

void AnimationCurve::SortKeys() {
  // A NaN time would break the ordering that sorting and every lookup rely on.
  auto bad = std::remove_if(keys_.begin(), keys_.end(), [](const Keyframe& k) { return !std::isfinite(k.time); });
  if (bad != keys_.end()) {
    Log::Warning("AnimationCurve: dropped {} key(s) whose time is not a finite number",
                 static_cast<int>(keys_.end() - bad));
    keys_.erase(bad, keys_.end());
  }
  std::stable_sort(keys_.begin(), keys_.end(), TimeBefore);
}

}  // namespace engine
