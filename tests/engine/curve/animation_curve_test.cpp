#include "engine/curve/animation_curve.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace {

using engine::AnimationCurve;
using engine::Keyframe;

// The collapsing road's easing: slow at first, fast at the end. Expected values worked out by
// hand from v(s) = h10(s)*0.2 + h01(s)*1 + h11(s)*2 with h10 = s^3-2s^2+s, h01 = -2s^3+3s^2,
// h11 = s^3-s^2 (span 1, so the tangents enter unscaled).
TEST(AnimationCurve, HermiteBetweenKeysMatchesHandComputedValues) {
  AnimationCurve curve{{0.0f, 0.0f, 0.0f, 0.2f}, {1.0f, 1.0f, 2.0f, 0.0f}};
  struct Case {
    float time, expected;
  };
  for (Case c : {Case{0.0f, 0.0f}, Case{0.25f, 0.090625f}, Case{0.5f, 0.275f}, Case{0.75f, 0.571875f},
                 Case{1.0f, 1.0f}}) {
    EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-6f) << "time " << c.time;
  }
  // The end slopes are the tangents: 0.2 leaving the first key, 2 arriving at the last.
  const float h = 1e-3f;
  EXPECT_NEAR((curve.Evaluate(h) - curve.Evaluate(0.0f)) / h, 0.2f, 1e-2f);
  EXPECT_NEAR((curve.Evaluate(1.0f) - curve.Evaluate(1.0f - h)) / h, 2.0f, 1e-2f);
}

TEST(AnimationCurve, ClampsOutsideTheKeys) {
  AnimationCurve curve{{0.0f, 0.0f, 0.0f, 0.2f}, {1.0f, 1.0f, 2.0f, 0.0f}};
  EXPECT_EQ(curve.Evaluate(-5.0f), 0.0f);
  EXPECT_EQ(curve.Evaluate(1.0001f), 1.0f);
  EXPECT_EQ(curve.Evaluate(std::numeric_limits<float>::infinity()), 1.0f);
  EXPECT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

// Tangents are slopes per unit of time: a line with slope 1 over a span of 4 stays a line. Without
// the scaling by the span this would bulge.
TEST(AnimationCurve, TangentsScaleWithTheSpanLength) {
  AnimationCurve line{{2.0f, 1.0f, 1.0f, 1.0f}, {6.0f, 5.0f, 1.0f, 1.0f}};
  for (float t : {2.5f, 3.0f, 4.0f, 5.5f}) EXPECT_NEAR(line.Evaluate(t), t - 1.0f, 1e-5f) << t;

  AnimationCurve built = AnimationCurve::Linear(0.0f, 10.0f, 0.5f, 0.0f);
  EXPECT_NEAR(built.Evaluate(0.125f), 7.5f, 1e-5f);
  AnimationCurve ease = AnimationCurve::EaseInOut(0.0f, 0.0f, 2.0f, 1.0f);
  EXPECT_NEAR(ease.Evaluate(1.0f), 0.5f, 1e-6f);
  EXPECT_NEAR(ease.Evaluate(0.5f), 0.15625f, 1e-6f);  // smoothstep(0.25)
}

TEST(AnimationCurve, DegenerateCurves) {
  EXPECT_EQ(AnimationCurve{}.Evaluate(0.3f), 0.0f);
  AnimationCurve single{{0.5f, 3.0f, 7.0f, -7.0f}};
  for (float t : {-1.0f, 0.5f, 9.0f}) EXPECT_EQ(single.Evaluate(t), 3.0f);
  EXPECT_EQ(AnimationCurve::Constant(-2.0f).Evaluate(100.0f), -2.0f);
}

// Three keys given out of order: each span uses its own two keys and passes through the middle one.
TEST(AnimationCurve, PicksTheSpanOfTheTimeAmongSeveralKeys) {
  AnimationCurve curve{{2.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
  ASSERT_EQ(curve.Length(), 3);
  EXPECT_EQ(curve[0].time, 0.0f);
  EXPECT_EQ(curve[2].time, 2.0f);
  EXPECT_EQ(curve.Evaluate(1.0f), 1.0f);
  // Flat tangents: each span is a smoothstep between its keys.
  EXPECT_NEAR(curve.Evaluate(0.5f), 0.5f, 1e-6f);
  EXPECT_NEAR(curve.Evaluate(1.25f), 1.0f - 0.15625f, 1e-6f);
}

TEST(AnimationCurve, InfiniteTangentMakesAStep) {
  const float inf = std::numeric_limits<float>::infinity();
  AnimationCurve curve{{0.0f, 1.0f, 0.0f, inf}, {1.0f, 3.0f, 0.0f, 0.0f}, {2.0f, 5.0f, inf, 0.0f}};
  EXPECT_EQ(curve.Evaluate(0.99f), 1.0f);
  EXPECT_EQ(curve.Evaluate(1.0f), 3.0f);
  EXPECT_EQ(curve.Evaluate(1.99f), 3.0f);
  EXPECT_EQ(curve.Evaluate(2.0f), 5.0f);
}

// Values are not clamped: an arriving slope against the rise overshoots the last value
// (v(s) = -6s^3 + 7s^2 here).
TEST(AnimationCurve, OvershootsWithoutClamping) {
  AnimationCurve curve{{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, -4.0f, 0.0f}};
  EXPECT_NEAR(curve.Evaluate(0.8f), 1.408f, 1e-5f);
}

TEST(AnimationCurve, EditingKeysKeepsThemSorted) {
  AnimationCurve curve;
  EXPECT_EQ(curve.AddKey(1.0f, 10.0f), 0);
  EXPECT_EQ(curve.AddKey(0.0f, 0.0f), 0);
  EXPECT_EQ(curve.AddKey(0.5f, 2.0f), 1);
  EXPECT_EQ(curve.AddKey(0.5f, 99.0f), -1) << "a second key at the same time is refused";
  EXPECT_EQ(curve.AddKey(std::numeric_limits<float>::quiet_NaN(), 1.0f), -1);
  EXPECT_EQ(curve.Length(), 3);
  EXPECT_EQ(curve.Evaluate(0.5f), 2.0f);

  EXPECT_EQ(curve.MoveKey(1, {2.0f, 4.0f}), 2);
  EXPECT_EQ(curve.Evaluate(5.0f), 4.0f);
  EXPECT_EQ(curve.MoveKey(7, {0.0f, 0.0f}), -1);
  curve.RemoveKey(0);
  curve.RemoveKey(-1);
  ASSERT_EQ(curve.Length(), 2);
  EXPECT_EQ(curve.Evaluate(-1.0f), 10.0f);
}

TEST(AnimationCurve, KeysWithNonFiniteTimesAreDroppedWithAWarning) {
  std::vector<std::string> lines;
  auto old = engine::Log::SetSink([&](engine::LogLevel, std::string_view l) { lines.emplace_back(l); });
  std::vector<Keyframe> keys{{0.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 5.0f}, {1.0f, 1.0f}};
  AnimationCurve curve{std::span<const Keyframe>(keys)};
  engine::Log::SetSink(old);
  EXPECT_EQ(curve.Length(), 2);
  EXPECT_NEAR(curve.Evaluate(0.5f), 0.5f, 1e-6f);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("AnimationCurve"), std::string::npos);
}

}  // namespace
