// Judging the obstacle time at a decision point: the intervals, the attention roll, the timing
// windows with and without a mistake, and the former per-frame chance.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/random.h"
#include "race/ai_decision_point.h"
#include "support/scene_test.h"

namespace {

using AI::AiDecisionPoint;
using engine::Vec2;

// With M = 2 the attention threshold is 200 + P^2 out of 10000.
constexpr float kM = 2.0f;

int CountProper(Vec2 interval, float t, float f, bool mistake, bool instantly, int power, int draws = 2000) {
  int proper = 0;
  for (int i = 0; i < draws; ++i) proper += AiDecisionPoint::IsTimeProper(interval, t, f, mistake, instantly, power, kM);
  return proper;
}

TEST(AiDecision, IntervalPointFourToPointSix) {
  engine::Random::InitState(3);
  // t = 0.5, f = 0: d = 0, h = 0.1.
  EXPECT_TRUE(AiDecisionPoint::IsTimeProper({0.4f, 0.6f}, 0.5f, 0.0f, false, true, 10, kM));
  // f = 1 shifts the interval to (0.44, 0.64): d = 0.04, still inside.
  EXPECT_TRUE(AiDecisionPoint::IsTimeProper({0.4f, 0.6f}, 0.5f, 1.0f, false, true, 10, kM));
  // The ends are outside: the check is strict.
  EXPECT_FALSE(AiDecisionPoint::IsTimeProper({0.4f, 0.6f}, 0.6f, 0.0f, false, true, 10, kM));
  EXPECT_FALSE(AiDecisionPoint::IsTimeProper({0.4f, 0.6f}, 0.39f, 0.0f, false, true, 10, kM));
}

TEST(AiDecision, AtFullPowerTheAttentionRollAlwaysPassesAndTheWindowIsTheInterval) {
  engine::Random::InitState(4);
  // 100^2 / 50 + 100^2 = 10200 against draws up to 10000.
  EXPECT_EQ(CountProper({0.4f, 0.6f}, 0.595f, 0.0f, false, false, 100), 2000);
  EXPECT_EQ(CountProper({0.4f, 0.6f}, 0.605f, 0.0f, false, false, 100), 0);
}

TEST(AiDecision, AWeakAiIsRarelyAttentiveAndJudgesANarrowerWindow) {
  engine::Random::InitState(5);
  // P = 10: 0.02 + 0.01 = 3 % per frame.
  int proper = CountProper({0.4f, 0.6f}, 0.5f, 0.0f, false, false, 10, 20000);
  EXPECT_NEAR(proper / 20000.0, 0.03, 0.006);
  // The window is h x 0.91: 0.095 from the centre is outside for P = 10 but inside for P = 90.
  EXPECT_EQ(CountProper({0.4f, 0.6f}, 0.595f, 0.0f, false, false, 10), 0);
  EXPECT_GT(CountProper({0.4f, 0.6f}, 0.595f, 0.0f, false, false, 90), 0);
}

TEST(AiDecision, AMistakeGoesJustOutsideTheInterval) {
  engine::Random::InitState(6);
  // P = 100: g = 0.1, so h + 0.03 < d < h + 0.1 with h = 0.1.
  EXPECT_EQ(CountProper({0.4f, 0.6f}, 0.5f, 0.0f, true, false, 100), 0);    // the centre is never taken
  EXPECT_EQ(CountProper({0.4f, 0.6f}, 0.65f, 0.0f, true, false, 100), 2000);  // d = 0.15: too late
  EXPECT_EQ(CountProper({0.4f, 0.6f}, 0.35f, 0.0f, true, false, 100), 2000);  // too early
  EXPECT_EQ(CountProper({0.4f, 0.6f}, 0.72f, 0.0f, true, false, 100), 0);   // d = 0.22: beyond h + g
}

TEST(AiDecision, WhereTheAiCannotWaitItGoesOnlyStrictlyInsideHoweverWeak) {
  engine::Random::InitState(7);
  for (int power : {1, 10, 90}) {
    for (bool mistake : {false, true}) {
      EXPECT_EQ(CountProper({0.4f, 0.6f}, 0.5f, 0.0f, mistake, true, power, 200), 200) << power;
      EXPECT_EQ(CountProper({0.4f, 0.6f}, 0.65f, 0.0f, mistake, true, power, 200), 0) << power;
    }
  }
}

TEST(AiDecision, ClosestIntervalIndex) {
  // Binary fractions, so that the tie below is exact.
  const std::vector<Vec2> intervals = {{0.125f, 0.25f}, {0.5f, 0.625f}, {0.75f, 0.875f}};
  EXPECT_EQ(AiDecisionPoint::ClosestIntervalIndex(intervals, 0.5625f), 1);  // inside
  EXPECT_EQ(AiDecisionPoint::ClosestIntervalIndex(intervals, 0.5f), 1);     // bounds included
  EXPECT_EQ(AiDecisionPoint::ClosestIntervalIndex(intervals, 0.875f), 2);
  EXPECT_EQ(AiDecisionPoint::ClosestIntervalIndex(intervals, 0.375f), 0);   // a tie keeps the earlier one
  EXPECT_EQ(AiDecisionPoint::ClosestIntervalIndex(intervals, 0.4f), 1);
  EXPECT_EQ(AiDecisionPoint::ClosestIntervalIndex(intervals, 5.0f), 2);   // after the last
  EXPECT_EQ(AiDecisionPoint::ClosestIntervalIndex(intervals, -2.0f), 0);  // before the first
  EXPECT_EQ(AiDecisionPoint::ClosestIntervalIndex({}, 0.5f), -1);
  // Overlapping intervals: the first that holds the time wins.
  EXPECT_EQ(AiDecisionPoint::ClosestIntervalIndex({{0.0f, 0.6f}, {0.5f, 0.9f}}, 0.55f), 0);
}

TEST(AiDecision, FormerSystemChanceIsHighestAtTheCentreAndZeroAtTheWidenedEdge) {
  engine::Random::InitState(8);
  auto rate = [](float t) {
    int proper = 0;
    for (int i = 0; i < 20000; ++i)
      proper += AiDecisionPoint::IsTimeProperFormer({0.4f, 0.6f}, t, 0.0f, false, 0.5f, 1.0f / 60.0f);
    return proper / 20000.0;
  };
  // m = 1.5 h = 0.15: (1 - d / m) x dt / m.
  EXPECT_NEAR(rate(0.5f), (1.0 / 60.0) / 0.15, 0.02);
  EXPECT_LT(rate(0.6f), rate(0.5f));
  EXPECT_EQ(rate(0.66f), 0.0);  // d = 0.16 > m
  EXPECT_TRUE(AiDecisionPoint::IsTimeProperFormer({0.4f, 0.6f}, 0.5f, 0.0f, true, 0.5f, 0.0f));
}

class DecisionPointScene : public testsupport::SceneTest {};

TEST_F(DecisionPointScene, APointWithoutAnObstacleAnimationLetsTheRacerGo) {
  // No stage above it: there is no obstacle time to wait for, so waiting would never end.
  AiDecisionPoint& point = Create("point").AddComponent<AiDecisionPoint>();
  point.properTimeIntervalToMove = {{0.2f, 0.3f}};
  EXPECT_EQ(point.CurrentTime(), AiDecisionPoint::kNoAnimation);
  EXPECT_TRUE(point.IsCurrentTimeProper(0.0f, false, false));
  EXPECT_TRUE(point.IsCurrentTimeProper(0.0f, false, 0.5f));
}

}  // namespace
