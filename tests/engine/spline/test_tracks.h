#pragma once
// Tracks shared by the spline tests and references computed the slow way.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/spline/spline.h"

namespace splinetest {

struct Track {
  std::string name;
  engine::Spline spline;
};

inline engine::Spline Make(std::vector<engine::Vec3> points, engine::SplineType type) {
  return engine::Spline::FromPositions(points, type);
}

/// An L-shaped turn: 10 forward, then 10 to the right.
inline std::vector<engine::Vec3> LPoints() { return {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}}; }

/// A quarter circle of radius r from the origin heading forward, turning right, through n points.
inline std::vector<engine::Vec3> ArcPoints(float r, int n) {
  std::vector<engine::Vec3> pts;
  for (int i = 0; i < n; ++i) {
    float a = 0.5f * engine::kPi * static_cast<float>(i) / static_cast<float>(n - 1);
    pts.push_back({r - r * std::cos(a), 0.0f, r * std::sin(a)});
  }
  return pts;
}

/// A stage-like track: rises, dips, turns both ways, with uneven point spacing.
inline std::vector<engine::Vec3> WindingPoints() {
  return {{0, 0, 0}, {0, 0, 6}, {1, 0.5f, 14}, {5, 2, 18}, {12, 2, 19}, {16, 1, 25}, {15, 0, 33}, {15, -1, 36}};
}

inline std::vector<Track> CurvedAndLinearTracks() {
  using engine::SplineType;
  return {{"L linear", Make(LPoints(), SplineType::Linear)},
          {"L curved", Make(LPoints(), SplineType::CatmullRom)},
          {"arc curved", Make(ArcPoints(10.0f, 7), SplineType::CatmullRom)},
          {"winding curved", Make(WindingPoints(), SplineType::CatmullRom)},
          {"winding linear", Make(WindingPoints(), SplineType::Linear)}};
}

/// Length of a polyline through evaluations evenly spaced in [from, to], about 5 mm apart: fine
/// enough to be within 1e-6 of the curve, coarse enough that float rounding of the positions
/// (about 2e-6 at 20 units) does not swamp the chords.
inline double PolylineLength(const engine::Spline& s, double from, double to) {
  auto polyline = [&](int samples) {
    double total = 0.0;
    engine::Vec3 prev = s.EvaluatePosition(from);
    for (int i = 1; i <= samples; ++i) {
      engine::Vec3 p = s.EvaluatePosition(from + (to - from) * i / samples);
      total += engine::Distance(prev, p);
      prev = p;
    }
    return total;
  };
  double rough = polyline(1000);
  return polyline(std::max(1000, static_cast<int>(rough / 0.005)));
}

/// The nearest point of the spline to q: the nearest of dense samples, then bisection on
/// (P(t) - q) . P'(t), which crosses zero at the foot of the perpendicular. (The distance itself
/// is too flat at its minimum to pin the point down in float.)
inline engine::Vec3 BruteNearest(const engine::Spline& s, engine::Vec3 q) {
  const int n = 20000;
  double best = 0.0;
  float bestD = engine::kInfinity;
  for (int i = 0; i <= n; ++i) {
    double p = static_cast<double>(i) / n;
    float d = engine::Distance(s.EvaluatePosition(p), q);
    if (d < bestD) bestD = d, best = p;
  }
  auto g = [&](double p) {
    engine::SplineSample x = s.Evaluate(p);
    return engine::Dot(x.position - q, x.direction);
  };
  double lo = std::max(0.0, best - 1.0 / n), hi = std::min(1.0, best + 1.0 / n);
  if (g(lo) < 0.0f && g(hi) > 0.0f) {
    for (int i = 0; i < 60; ++i) {
      double mid = 0.5 * (lo + hi);
      (g(mid) < 0.0f ? lo : hi) = mid;
    }
    best = 0.5 * (lo + hi);
  }
  return s.EvaluatePosition(best);
}

}  // namespace splinetest
