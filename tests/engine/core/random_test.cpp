/*
 * Seeds the shared random generator and checks its draws. The generator's state is static, so each
 * test sets its own seed first and does not depend on which tests ran before.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <set>

using engine::Random;

TEST(Random, SameSeedReplaysTheSameSequence) {
  Random::InitState(42);
  std::vector<uint32_t> first;
  for (int i = 0; i < 20; ++i) first.push_back(Random::NextUInt());
  Random::InitState(42);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::NextUInt(), first[static_cast<size_t>(i)]);
  Random::InitState(43);
  EXPECT_NE(Random::NextUInt(), first[0]);
}

TEST(Random, IntegerDrawExcludesTheUpperBound) {
  Random::InitState(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int v = Random::Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    seen.insert(v);
  }
  // The five values are -2 to 2; below, an empty or reversed range gives back its first bound.
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 1), 5);
  EXPECT_EQ(Random::Range(0, 1), 0);
}

TEST(Random, FloatDrawStaysInsideTheClosedRange) {
  Random::InitState(9);
  // Each starts at the opposite end of the range, so the draws pull them apart.
  float lo = 1, hi = 0;
  for (int i = 0; i < 20000; ++i) {
    float v = Random::Range(0.0f, 1.0f);
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_LT(lo, 0.001f);
  EXPECT_GT(hi, 0.999f);
  EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
}

TEST(Random, SpherePointsHaveUnitLength) {
  Random::InitState(1);
  for (int i = 0; i < 100; ++i) {
    EXPECT_NEAR(Random::OnUnitSphere().Magnitude(), 1.0f, 1e-5f);
    EXPECT_LE(Random::InsideUnitSphere().Magnitude(), 1.0f + 1e-5f);
  }
}
