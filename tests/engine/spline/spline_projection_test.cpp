#include <gtest/gtest.h>

#include "engine/spline/spline.h"
#include "test_tracks.h"

namespace {

using engine::Spline;
using engine::SplineType;
using engine::Vec3;
using splinetest::Make;

struct ProjectionCase {
  const char* track;
  Spline spline;
  std::vector<Vec3> queries;
};

std::vector<ProjectionCase> Cases() {
  return {
      {"straight", Make({{0, 0, 0}, {0, 0, 8}, {0, 0, 20}}, SplineType::CatmullRom),
       {{3, 1, 4}, {-2, 0, 11.5f}, {0, 0, -5}, {1, 0, 25}}},
      {"L linear", Make(splinetest::LPoints(), SplineType::Linear),
       {{2, 0, 3}, {-1, 0, 12}, {6, 2, 8}, {12, 0, 10}, {3, 0, 9.5f}}},
      {"L curved", Make(splinetest::LPoints(), SplineType::CatmullRom),
       {{2, 0, 3}, {-1, 0, 12}, {6, 2, 8}, {12, 0, 10}, {3, 0, 9.5f}}},
      {"arc", Make(splinetest::ArcPoints(10.0f, 7), SplineType::CatmullRom),
       {{1, 0, 1}, {-3, 0, 6}, {5, 1, 9}, {9, 0, 13}, {3, -2, 5}, {11, 0, 10}}},
      {"winding", Make(splinetest::WindingPoints(), SplineType::CatmullRom),
       {{2, 1, 10}, {8, 0, 20}, {14, 3, 28}, {20, 0, 20}}},
  };
}

// Reference: the nearest point found by brute force over the spline itself.
TEST(SplineProjection, FindsTheNearestPointWithThreeSubdivisions) {
  for (const ProjectionCase& c : Cases()) {
    for (Vec3 q : c.queries) {
      Vec3 expected = splinetest::BruteNearest(c.spline, q);
      Vec3 got = c.spline.EvaluatePosition(c.spline.Project(q, 3));
      EXPECT_LT(engine::Distance(got, expected), 1e-3f)
          << c.track << " query (" << q.x << ", " << q.y << ", " << q.z << ")";
    }
  }
}

// Straight tracks have exact answers.
TEST(SplineProjection, ExactOnStraightPieces) {
  Spline l = Make(splinetest::LPoints(), SplineType::Linear);
  EXPECT_NEAR(l.Project({2, 0, 3}), 0.15, 1e-6);
  EXPECT_NEAR(l.Project({7, 5, 13}), 0.85, 1e-6);
  EXPECT_EQ(l.Project({-1, 0, -1}), 0.0);
  EXPECT_EQ(l.Project({20, 0, 10}), 1.0);
  Spline straight = Make({{0, 0, 0}, {0, 0, 8}, {0, 0, 20}}, SplineType::CatmullRom);
  EXPECT_NEAR(straight.EvaluatePosition(straight.Project({4, 4, 14}, 3)).z, 14.0f, 1e-3f);
}

// Every track point projects onto its own percent: stages measure their points' distances so.
TEST(SplineProjection, TrackPointsProjectToTheirOwnPercent) {
  for (const auto& [name, spline] : splinetest::CurvedAndLinearTracks()) {
    for (int i = 0; i < spline.PointCount(); ++i) {
      double p = spline.Project(spline.GetPoint(i).position, 3);
      EXPECT_NEAR(p, spline.GetPointPercent(i), 1e-5) << name << " point " << i;
    }
  }
}

TEST(SplineProjection, StaysInsideTheGivenRange) {
  Spline l = Make(splinetest::LPoints(), SplineType::Linear);
  // Nearest to the far end, but only the first leg is searched: the corner is the answer.
  EXPECT_NEAR(l.Project({10, 0, 10}, 3, 0.0, 0.5), 0.5, 1e-9);
  EXPECT_NEAR(l.Project({10, 0, 10}, 3, 0.5, 0.0), 0.5, 1e-9);
  EXPECT_NEAR(l.Project({0, 0, 0}, 3, 0.6, 0.9), 0.6, 1e-9);
  EXPECT_EQ(l.Project({0, 0, 0}, 3, 0.3, 0.3), 0.3);

  Spline arc = Make(splinetest::ArcPoints(10.0f, 7), SplineType::CatmullRom);
  double p = arc.Project({1, 0, 1}, 3, 0.4, 0.8);
  EXPECT_DOUBLE_EQ(p, 0.4);
  double inside = arc.Project({9, 0, 13}, 3, 0.4, 1.0);
  EXPECT_NEAR(inside, arc.Project({9, 0, 13}, 3), 1e-9);
}

// Without subdivisions the table's chords give a close first guess; any number of them settles
// on the nearest point.
TEST(SplineProjection, SubdivisionsRefineTheTablesGuess) {
  Spline arc = Make(splinetest::ArcPoints(10.0f, 7), SplineType::CatmullRom);
  for (Vec3 q : {Vec3{-3, 0, 6}, Vec3{5, 1, 9}}) {
    Vec3 expected = splinetest::BruteNearest(arc, q);
    EXPECT_LT(engine::Distance(arc.EvaluatePosition(arc.Project(q, 0)), expected), 0.02f);
    for (int sub : {1, 2, 6}) {
      EXPECT_LT(engine::Distance(arc.EvaluatePosition(arc.Project(q, sub)), expected), 1e-3f) << sub;
    }
  }
}

}  // namespace
