/*
 * Checks the conversion, float and list helpers of ToolScripts::Extentions against small tables of
 * inputs and hand-worked results. Vector results go through ExpectNear, which allows for rounding,
 * while the float comparisons are checked exactly. Where a helper should report bad input, an
 * ErrorLog stands in for the engine's log sink until the end of its scope. Tests that need random
 * draws seed the engine's generator first, so their outcome does not depend on which tests ran
 * before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "util/conversion_extentions.h"
#include "util/float_extensions.h"
#include "util/list_extentions.h"

using engine::Vec2;
using engine::Vec3;
using namespace ToolScripts::Extentions;

namespace {

// Collects error lines for the duration of a test.
class ErrorLog {
 public:
  // The sink captures this, so the object must stay at one address while it is installed. Messages
  // are not passed on to the previous sink, and those below or above Error are dropped.
  ErrorLog()
      : old_(engine::Log::SetSink([this](engine::LogLevel level, std::string_view text) {
          if (level == engine::LogLevel::Error) lines.emplace_back(text);
        })) {}
  // Putting the old sink back also ends the use of this. Nested logs must therefore end in reverse
  // order, as scopes do.
  ~ErrorLog() { engine::Log::SetSink(old_); }
  std::vector<std::string> lines;

 private:
  // Declared after lines, so the vector already exists when initialising this member installs the
  // sink that appends to it.
  engine::Log::Sink old_;
};

// The tolerance is needed because a quarter turn in float gives a cosine near 0, not exactly 0.
void ExpectNear(Vec2 actual, Vec2 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
}
void ExpectNear(Vec3 actual, Vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

}  // namespace

TEST(ConversionExtentions, ScreenToCanvasPositionIsRelativeToTheCanvasCentre) {
  CanvasDescription canvas{CanvasRenderMode::ScreenSpaceCamera, {1080, 1920}, {540, 960}};
  struct Case {
    Vec2 screen, canvas;
  };
  // The third pair of the canvas acts as the screen size. For {135, 720}: 135 / 540 = 0.25, less
  // 0.5, times 1080 is -270; 720 / 960 = 0.75, less 0.5, times 1920 is 480.
  for (Case c : {Case{{270, 480}, {0, 0}}, Case{{0, 0}, {-540, -960}}, Case{{540, 960}, {540, 960}},
                 Case{{135, 720}, {-270, 480}}}) {
    SCOPED_TRACE(testing::Message() << "screen " << c.screen.x << "," << c.screen.y);
    ExpectNear(ConversionExtentions::ScreenToCanvasPosition(c.screen, canvas), c.canvas);
  }
}

TEST(ConversionExtentions, OtherRenderModesLogAnErrorAndGiveZero) {
  for (CanvasRenderMode mode : {CanvasRenderMode::ScreenSpaceOverlay, CanvasRenderMode::WorldSpace}) {
    // A new log for each mode, so the comparison below also proves that one call logs exactly one
    // line.
    ErrorLog log;
    CanvasDescription canvas{mode, {1080, 1920}, {540, 960}};
    EXPECT_EQ(ConversionExtentions::ScreenToCanvasPosition({100, 100}, canvas), Vec2(0, 0));
    EXPECT_EQ(log.lines,
              std::vector<std::string>{"RenderMode should be ScreenSpaceCamera. Other render modes not supported yet!"});
  }
}

TEST(ConversionExtentions, Rotate2DTurnsCounterClockwise) {
  struct Case {
    Vec2 v;
    float degrees;
    Vec2 expected;
  };
  for (Case c : {Case{{1, 0}, 90, {0, 1}}, Case{{0, 1}, 90, {-1, 0}}, Case{{1, 0}, -90, {0, -1}},
                 Case{{2, 3}, 180, {-2, -3}}, Case{{2, 3}, 360, {2, 3}}, Case{{1, 0}, 45, {0.7071068f, 0.7071068f}}}) {
    SCOPED_TRACE(testing::Message() << c.degrees << " degrees");
    ExpectNear(ConversionExtentions::Rotate(c.v, c.degrees), c.expected);
  }
}

TEST(ConversionExtentions, Rotate3DAboutAnAxis) {
  struct Case {
    Vec3 v;
    float degrees;
    Vec3 axis, expected;
  };
  for (Case c : {
           Case{{0, 0, 1}, 90, {0, 1, 0}, {1, 0, 0}},   // forward turns right about up
           Case{{0, 0, 1}, 90, {0, 5, 0}, {1, 0, 0}},   // the axis length does not matter
           Case{{0, 1, 0}, 90, {1, 0, 0}, {0, 0, 1}},    // up tips forward about right
           Case{{1, 2, 3}, 120, {1, 1, 1}, {3, 1, 2}},  // a third of a turn about the diagonal
           Case{{1, 2, 3}, 77, {0, 0, 0}, {1, 2, 3}},   // no axis, no rotation
       }) {
    SCOPED_TRACE(testing::Message() << c.degrees << " degrees about " << c.axis.x << "," << c.axis.y << "," << c.axis.z);
    ExpectNear(ConversionExtentions::Rotate(c.v, c.degrees, c.axis), c.expected);
  }
}

TEST(ConversionExtentions, ProjectedVector) {
  struct Case {
    Vec3 a, b, expected;
  };
  // The projection is b * (a.b / b.b), so neither the length nor the sign of b matters: {3, 4, 0}
  // on {-2, 0, 0} gives -6 / 4 = -1.5, times -2 is 3. A zero b would make that 0 / 0, hence the
  // NaN check.
  for (Case c : {Case{{3, 4, 0}, {1, 0, 0}, {3, 0, 0}}, Case{{3, 4, 0}, {-2, 0, 0}, {3, 0, 0}},
                 Case{{1, 1, 0}, {0, 0, 7}, {0, 0, 0}}, Case{{2, 2, 2}, {1, 1, 0}, {2, 2, 0}},
                 Case{{3, 4, 5}, {0, 0, 0}, {0, 0, 0}}}) {
    Vec3 p = ConversionExtentions::ProjectedVector(c.a, c.b);
    ASSERT_FALSE(std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z));
    ExpectNear(p, c.expected);
  }
}

TEST(FloatExtensions, ComparisonsAreExactUpToTheSmallestPositiveFloat) {
  const float eps = engine::kEpsilon;
  const float above1 = std::nextafter(1.0f, 2.0f);
  struct Case {
    float a, b;
    bool equal, greater, less;
  };
  // The table fits a - b measured against eps: EqualTo needs a distance below it, GreaterThan a
  // difference above it, LessThan a difference below it. So equal values also count as less, and
  // eps against 0 satisfies none of the three.
  for (Case c : {Case{1, 1, true, false, true}, Case{above1, 1, false, true, false},
                 Case{1, above1, false, false, true}, Case{eps, 0, false, false, false},
                 Case{0, eps, false, false, true}, Case{2 * eps, 0, false, true, false},
                 Case{-3, 2, false, false, true}}) {
    SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
    EXPECT_EQ(FloatExtensions::EqualTo(c.a, c.b), c.equal);
    EXPECT_EQ(FloatExtensions::GreaterThan(c.a, c.b), c.greater);
    EXPECT_EQ(FloatExtensions::LessThan(c.a, c.b), c.less);
  }
}

TEST(ListExtentions, RandomItemAndLastItem) {
  engine::Random::InitState(7);
  const std::vector<std::string> names{"a", "b", "c", "d"};
  std::set<std::string> seen;
  for (int i = 0; i < 400; ++i) seen.insert(ListExtentions::RandomItem(names));
  EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c", "d"})) << "every index is drawn, none past the end";
  EXPECT_EQ(ListExtentions::LastItem(names), "d");
  EXPECT_EQ(ListExtentions::LastItem(std::array<int, 1>{9}), 9);
}

TEST(ListExtentions, EmptyListsLogAnErrorInsteadOfReadingPastTheEnd) {
  ErrorLog log;
  const std::vector<int> empty;
  EXPECT_EQ(ListExtentions::RandomItem(empty), 0);
  EXPECT_EQ(ListExtentions::LastItem(empty), 0);
  // One line from each of the two calls.
  EXPECT_EQ(log.lines.size(), 2u);
}

TEST(ListExtentions, ShuffleOfNoneOrOneElement) {
  std::vector<int> none;
  EXPECT_TRUE(ListExtentions::Shuffle(none).empty());
  std::vector<int> one{42};
  // The result holds indices, not values: the only element came from index 0.
  EXPECT_EQ(ListExtentions::Shuffle(one), std::vector<int>{0});
  EXPECT_EQ(one, std::vector<int>{42});
}

TEST(ListExtentions, ShuffleReturnsThePermutationItApplied) {
  engine::Random::InitState(99);
  for (int count : {2, 3, 10, 50}) {
    std::deque<int> list;
    // Values start at 100 so that an element can't be mistaken for its index.
    for (int i = 0; i < count; ++i) list.push_back(100 + i);
    const std::deque<int> original = list;
    std::vector<int> permutation = ListExtentions::Shuffle(list);
    ASSERT_EQ(permutation.size(), static_cast<size_t>(count));
    std::vector<int> sorted = permutation;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < count; ++i) EXPECT_EQ(sorted[i], i) << "not a permutation";
    // permutation[p] is the old index of the element now at p: {2, 0, 1} turns 100, 101, 102 into
    // 102, 100, 101. The inverse reading would give 101, 102, 100.
    for (int p = 0; p < count; ++p) EXPECT_EQ(list[p], original[permutation[p]]) << "position " << p;
  }
}

TEST(ListExtentions, ShuffleReachesEveryOrder) {
  // A draw that never picks the last position (a cyclic shuffle) would never leave any
  // element in place; all six orders of three must come up.
  engine::Random::InitState(3);
  std::set<std::vector<int>> orders;
  for (int i = 0; i < 600; ++i) {
    // Refilled each round, so that every recorded order comes from a single shuffle and not from
    // several combined.
    std::vector<int> list{0, 1, 2};
    ListExtentions::Shuffle(list);
    orders.insert(list);
  }
  EXPECT_EQ(orders.size(), 6u);
}
