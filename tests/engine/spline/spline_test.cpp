#include "engine/spline/spline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "test_tracks.h"

namespace {

using engine::Spline;
using engine::SplinePoint;
using engine::SplineType;
using engine::Vec3;
using splinetest::Make;

void ExpectNear(Vec3 a, Vec3 b, float tol, const char* what = "") {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

TEST(Spline, PassesThroughItsPointsAtTheirPercents) {
  for (const auto& [name, spline] : splinetest::CurvedAndLinearTracks()) {
    for (int i = 0; i < spline.PointCount(); ++i) {
      double p = spline.GetPointPercent(i);
      EXPECT_DOUBLE_EQ(p, static_cast<double>(i) / (spline.PointCount() - 1));
      ExpectNear(spline.EvaluatePosition(p), spline.GetPoint(i).position, 1e-4f, name.c_str());
    }
  }
}

TEST(Spline, LinearRunsStraightBetweenPoints) {
  Spline l = Make(splinetest::LPoints(), SplineType::Linear);
  engine::SplineSample s = l.Evaluate(0.25);
  ExpectNear(s.position, {0, 0, 5}, 1e-6f);
  ExpectNear(s.direction, Vec3::Forward(), 1e-6f);
  s = l.Evaluate(0.75);
  ExpectNear(s.position, {5, 0, 10}, 1e-6f);
  ExpectNear(s.direction, Vec3::Right(), 1e-6f);
  // The last point heads along the last segment.
  ExpectNear(l.Evaluate(1.0).direction, Vec3::Right(), 1e-6f);
  EXPECT_FLOAT_EQ(l.CalculateLength(), 20.0f);
  EXPECT_FLOAT_EQ(l.CalculateLength(0.25, 0.75), 10.0f);
}

// The curve leaves the first point towards the second and reaches the last along the last chord,
// so tracks placed end to end join without a kink; in between, the direction is the tangent.
TEST(Spline, CurvedDirectionIsTheUnitTangent) {
  Spline w = Make(splinetest::WindingPoints(), SplineType::CatmullRom);
  const auto& pts = w.GetPoints();
  ExpectNear(w.Evaluate(0.0).direction, (pts[1].position - pts[0].position).Normalized(), 1e-5f, "start");
  ExpectNear(w.Evaluate(1.0).direction, (pts[7].position - pts[6].position).Normalized(), 1e-5f, "end");
  for (double p : {0.05, 0.3, 0.5, 0.77, 0.93}) {
    const double h = 1e-5;
    Vec3 ahead = (w.EvaluatePosition(p + h) - w.EvaluatePosition(p - h)).Normalized();
    engine::SplineSample s = w.Evaluate(p);
    EXPECT_NEAR(s.direction.Magnitude(), 1.0f, 1e-5f);
    ExpectNear(s.direction, ahead, 2e-3f, "tangent");
  }
}

// Lengths against a dense polyline (short of the curve by far less than the tolerance of 0.1 %).
TEST(Spline, LengthMatchesADensePolyline) {
  for (const auto& [name, spline] : splinetest::CurvedAndLinearTracks()) {
    struct Range {
      double from, to;
    };
    for (Range r : {Range{0.0, 1.0}, Range{0.13, 0.58}, Range{0.6, 0.61}}) {
      double reference = splinetest::PolylineLength(spline, r.from, r.to);
      EXPECT_NEAR(spline.CalculateLength(r.from, r.to), reference, 1e-3 * reference)
          << name << " [" << r.from << ", " << r.to << "]";
      EXPECT_FLOAT_EQ(spline.CalculateLength(r.to, r.from), spline.CalculateLength(r.from, r.to));
    }
  }
  // A quarter circle through 7 points is close to the true arc too.
  Spline arc = Make(splinetest::ArcPoints(10.0f, 7), SplineType::CatmullRom);
  EXPECT_NEAR(arc.CalculateLength(), 5.0f * engine::kPi, 0.01f);
}

TEST(Spline, TravelAndLengthAreInverse) {
  for (const auto& [name, spline] : splinetest::CurvedAndLinearTracks()) {
    float total = spline.CalculateLength();
    for (double from : {0.0, 0.21, 0.5, 0.87}) {
      for (float fraction : {0.001f, 0.05f, 0.3f, 0.6f}) {
        float d = fraction * total;
        double ahead = spline.Travel(from, d);
        if (ahead < 1.0) {
          EXPECT_NEAR(spline.CalculateLength(from, ahead), d, 1e-4 * d) << name << " forward from " << from;
        }
        double behind = spline.Travel(from, d, Spline::Direction::Backward);
        if (behind > 0.0) {
          EXPECT_LT(behind, from);
          EXPECT_NEAR(spline.CalculateLength(behind, from), d, 1e-4 * d) << name << " back from " << from;
        }
        // A negative distance goes the other way.
        EXPECT_DOUBLE_EQ(spline.Travel(from, -d), behind);
      }
    }
    // Travel from the start by a distance lands where that distance was measured.
    for (float d : {0.5f, 3.0f, 0.5f * total}) {
      EXPECT_NEAR(spline.DistanceAt(spline.Travel(0.0, d)), d, 1e-4 * d) << name;
    }
  }
}

TEST(Spline, TravelStopsExactlyAtTheEnds) {
  for (const auto& [name, spline] : splinetest::CurvedAndLinearTracks()) {
    float total = spline.CalculateLength();
    EXPECT_EQ(spline.Travel(0.0, total), 1.0) << name;
    EXPECT_EQ(spline.Travel(0.4, 10.0f * total), 1.0) << name;
    EXPECT_EQ(spline.Travel(0.4, 10.0f * total, Spline::Direction::Backward), 0.0) << name;
    EXPECT_EQ(spline.Travel(1.0, total, Spline::Direction::Backward), 0.0) << name;
    EXPECT_EQ(spline.Travel(0.0, 0.0f), 0.0) << name;
    EXPECT_EQ(spline.Travel(0.37, 0.0f), 0.37) << name;
    // The whole length from the start reaches the last point itself.
    EXPECT_EQ(spline.EvaluatePosition(spline.Travel(0.0, total)), spline.GetPoints().back().position);
  }
}

TEST(Spline, OutOfRangeAndNaNInputsAreClamped) {
  Spline l = Make(splinetest::LPoints(), SplineType::Linear);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ExpectNear(l.EvaluatePosition(-3.0), {0, 0, 0}, 0.0f);
  ExpectNear(l.EvaluatePosition(7.0), {10, 0, 10}, 0.0f);
  ExpectNear(l.EvaluatePosition(nan), {0, 0, 0}, 0.0f);
  EXPECT_EQ(l.Evaluate(2.0).percent, 1.0);
  EXPECT_EQ(l.Travel(0.5, std::numeric_limits<float>::quiet_NaN()), 0.5);
  EXPECT_NEAR(l.Travel(nan, 5.0f), 0.25, 1e-12);
  EXPECT_FLOAT_EQ(l.CalculateLength(-1.0, 2.0), 20.0f);
}

TEST(Spline, DegenerateSplinesAnswerWithoutFaults) {
  Spline empty;
  EXPECT_EQ(empty.CalculateLength(), 0.0f);
  EXPECT_EQ(empty.Travel(0.3, 5.0f), 0.3);
  EXPECT_EQ(empty.Project({1, 2, 3}), 0.0);
  EXPECT_EQ(empty.Evaluate(0.5).position, Vec3{});
  EXPECT_EQ(empty.Evaluate(0.5).direction, Vec3::Forward());

  Spline one = Make({{1, 2, 3}}, SplineType::CatmullRom);
  EXPECT_EQ(one.EvaluatePosition(0.7), (Vec3{1, 2, 3}));
  EXPECT_EQ(one.CalculateLength(), 0.0f);
  EXPECT_EQ(one.Project({9, 9, 9}), 0.0);

  // A repeated point makes a segment of no length: the direction there is a neighbour's heading,
  // never zero or NaN, and travel steps over it.
  for (SplineType type : {SplineType::Linear, SplineType::CatmullRom}) {
    Spline rep = Make({{0, 0, 0}, {0, 0, 5}, {0, 0, 5}, {5, 0, 5}}, type);
    for (double p : {0.4, 0.5, 0.6}) {
      Vec3 dir = rep.Evaluate(p).direction;
      EXPECT_NEAR(dir.Magnitude(), 1.0f, 1e-5f) << p;
    }
    EXPECT_GT(rep.Travel(0.3, 2.0f), 2.0 / 3.0);
    Spline same = Make({{4, 0, 4}, {4, 0, 4}}, type);
    EXPECT_EQ(same.Evaluate(0.5).direction, Vec3::Forward());
    EXPECT_EQ(same.CalculateLength(), 0.0f);
    EXPECT_EQ(same.Travel(0.5, 1.0f), 1.0);
  }
}

// Placing a track: every point turned and moved, then the points replaced. The table follows.
TEST(Spline, ReplacingPointsRebuildsTheTable) {
  Spline w = Make(splinetest::WindingPoints(), SplineType::CatmullRom);
  float before = w.CalculateLength();
  double pBefore = w.Travel(0.0, 10.0f);
  engine::Quat turn = engine::Quat::AngleAxis(90.0f, Vec3::Up());
  std::vector<SplinePoint> moved;
  for (const SplinePoint& p : w.GetPoints()) moved.emplace_back(turn * p.position + Vec3{100, 3, -20});
  w.SetPoints(moved);
  EXPECT_NEAR(w.CalculateLength(), before, 1e-4f * before);
  EXPECT_NEAR(w.Travel(0.0, 10.0f), pBefore, 1e-6);
  ExpectNear(w.EvaluatePosition(0.0), {100, 3, -20}, 1e-5f);
  ExpectNear(w.Evaluate(0.0).direction, Vec3::Right(), 1e-5f);
  EXPECT_NEAR(w.Project(moved[3].position, 3), w.GetPointPercent(3), 1e-5);

  // Stretching one point changes the length; switching to straight segments changes it again.
  w.SetPointPosition(7, moved[7].position + Vec3{0, 0, -30});
  float longer = w.CalculateLength();
  EXPECT_GT(longer, before + 20.0f);
  EXPECT_NEAR(longer, splinetest::PolylineLength(w, 0, 1), 1e-3 * longer);
  w.SetType(SplineType::Linear);
  EXPECT_NEAR(w.CalculateLength(), splinetest::PolylineLength(w, 0, 1), 1e-4 * longer);
  EXPECT_LT(w.CalculateLength(), longer);
  w.SetPoints({});
  EXPECT_EQ(w.CalculateLength(), 0.0f);
}

// The partial evaluations answer exactly what the full one does, on every kind of track and at
// every kind of percent (ends, out of range, NaN), degenerate tracks included.
TEST(Spline, PartialEvaluationsMatchTheFullOne) {
  std::vector<splinetest::Track> tracks = splinetest::CurvedAndLinearTracks();
  tracks.push_back({"empty", Spline()});
  tracks.push_back({"one point", Make({{1, 2, 3}}, SplineType::CatmullRom)});
  tracks.push_back({"repeated", Make({{0, 0, 0}, {0, 0, 5}, {0, 0, 5}, {5, 0, 5}}, SplineType::CatmullRom)});
  tracks.push_back({"all the same", Make({{4, 0, 4}, {4, 0, 4}}, SplineType::Linear)});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const auto& [name, spline] : tracks)
    for (double p : {0.0, 1e-9, 0.13, 0.5, 0.5 + 1e-12, 0.77, 1.0 - 1e-12, 1.0, -0.5, 1.5, nan}) {
      engine::SplineSample full = spline.Evaluate(p);
      Vec3 position, direction;
      spline.EvaluatePositionAndDirection(p, position, direction);
      EXPECT_EQ(position, full.position) << name << " at " << p;
      EXPECT_EQ(direction, full.direction) << name << " at " << p;
      EXPECT_EQ(spline.EvaluatePosition(p), full.position) << name << " at " << p;
    }
}

// Memos of query results are keyed on the version: equal versions must mean equal answers, and
// every change, a move-from included, must give a version no spline had before.
TEST(Spline, VersionChangesWithEveryEditAndTravelsWithCopies) {
  Spline w = Make(splinetest::WindingPoints(), SplineType::CatmullRom);
  std::vector<uint64_t> seen{Spline().Version(), w.Version()};
  auto expectFresh = [&](uint64_t v, const char* what) {
    EXPECT_EQ(std::count(seen.begin(), seen.end(), v), 0) << what;
    seen.push_back(v);
  };
  EXPECT_NE(seen[0], seen[1]);

  Spline copy = w;
  EXPECT_EQ(copy.Version(), w.Version());
  EXPECT_EQ(copy.EvaluatePosition(0.4), w.EvaluatePosition(0.4));
  w.SetType(SplineType::CatmullRom);
  EXPECT_EQ(w.Version(), copy.Version()) << "setting the same type changes nothing";

  w.SetPointPosition(2, w.GetPoint(2).position + Vec3{0, 1, 0});
  expectFresh(w.Version(), "one point moved");
  EXPECT_NE(copy.EvaluatePosition(0.2), w.EvaluatePosition(0.2));
  w.SetPoint(99, SplinePoint{});
  EXPECT_EQ(w.Version(), seen.back()) << "an index out of range changes nothing";
  w.SetType(SplineType::Linear);
  expectFresh(w.Version(), "type switched");
  w.SetPoints(copy.GetPoints());
  expectFresh(w.Version(), "points replaced");

  uint64_t carried = copy.Version();
  Spline moved = std::move(copy);
  EXPECT_EQ(moved.Version(), carried);
  expectFresh(copy.Version(), "moved-from");  // NOLINT(bugprone-use-after-move): read on purpose
  Spline assigned;
  assigned = std::move(moved);
  EXPECT_EQ(assigned.Version(), carried);
  expectFresh(moved.Version(), "move-assigned from");  // NOLINT(bugprone-use-after-move)
}

TEST(Spline, PointAttributesAreKeptAndBlended) {
  SplinePoint a{Vec3{0, 0, 0}};
  EXPECT_EQ(a.normal, Vec3::Up());
  EXPECT_EQ(a.size, 1.0f);
  EXPECT_EQ(a.color, engine::Color::White());
  SplinePoint b{Vec3{0, 0, 10}};
  b.size = 3.0f;
  b.color = engine::Color(0, 0, 0, 1);
  std::vector<SplinePoint> pts{a, b};
  Spline s(pts, SplineType::Linear);
  engine::SplineSample mid = s.Evaluate(0.5);
  EXPECT_FLOAT_EQ(mid.size, 2.0f);
  EXPECT_FLOAT_EQ(mid.color.r, 0.5f);
  // Moving a point keeps its other attributes.
  s.SetPointPosition(1, {0, 5, 10});
  EXPECT_EQ(s.GetPoint(1).size, 3.0f);
  EXPECT_EQ(s.GetPoint(1).position, (Vec3{0, 5, 10}));
  s.SetPointPosition(5, {1, 1, 1});  // out of range: ignored
  EXPECT_EQ(s.PointCount(), 2);
}

}  // namespace
