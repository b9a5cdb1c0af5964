// Nearest point on a spline: a scan of the sample table's chords for a first guess, then a few
// rounds of sampling the curve itself around it.

#include <algorithm>
#include <cmath>

#include "engine/spline/spline.h"

namespace engine {
namespace {

// Samples per refinement round. Each round keeps two of its eight intervals around the best
// chord, so the bracket narrows fourfold.
constexpr int kRefineIntervals = 8;

struct Nearest {
  double percent = 0.0;
  float sqrDistance = kInfinity;
};

// Keeps the nearer of `best` and the nearest point of the chord a-b (at percents pa, pb).
void ConsiderChord(Vec3 point, Vec3 a, double pa, Vec3 b, double pb, Nearest& best) {
  Vec3 ab = b - a;
  float len2 = Dot(ab, ab);
  float u = len2 > 0.0f ? Clamp01(Dot(point - a, ab) / len2) : 0.0f;
  Vec3 d = a + ab * u - point;
  float d2 = Dot(d, d);
  if (d2 < best.sqrDistance) best = {pa + (pb - pa) * u, d2};
}

double ClampPercent(double p) { return p > 0.0 ? (p < 1.0 ? p : 1.0) : 0.0; }

}  // namespace

double Spline::Project(Vec3 point, int subdivisions, double from, double to) const {
  from = ClampPercent(from);
  to = ClampPercent(to);
  if (from > to) std::swap(from, to);
  if (PointCount() < 2 || from == to) return from;

  // First guess: the chords of the table inside [from, to], with the range's ends evaluated.
  int n = static_cast<int>(samplePositions_.size()) - 1;
  int first = static_cast<int>(std::floor(from * n)) + 1;
  int last = static_cast<int>(std::ceil(to * n)) - 1;
  Nearest best;
  Vec3 a = EvaluatePosition(from);
  double pa = from;
  for (int k = first; k <= last; ++k) {
    Vec3 b = samplePositions_[static_cast<size_t>(k)];
    double pb = static_cast<double>(k) / n;
    ConsiderChord(point, a, pa, b, pb, best);
    a = b;
    pa = pb;
  }
  ConsiderChord(point, a, pa, EvaluatePosition(to), to, best);

  // Straight segments are their own chords: nothing to refine.
  if (type_ == SplineType::Linear || subdivisions <= 0) return best.percent;
  return RefineProjection(point, subdivisions, from, to, best.percent, 1.0 / n);
}

// Newton's method on g(t) = (C(t) - q) . C'(t), which vanishes at the foot of the perpendicular.
// Unlike the distance itself, which is flat at its minimum (in float, a point 3 units away cannot
// be told from its neighbours 1 mm along), g crosses zero steeply, so this pins the foot down to
// float precision. Steps stay inside [lo, hi].
double Spline::PolishProjection(Vec3 point, double percent, double lo, double hi) const {
  const double segments = SegmentCount();
  for (int iteration = 0; iteration < 2; ++iteration) {
    double t = 0.0;
    int i = Locate(percent, t);
    const Segment& s = segments_[static_cast<size_t>(i)];
    double g = 0.0, slope = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
      double a = s.a[axis], b = s.b[axis], c = s.c[axis];
      double offset = ((a * t + b) * t + c) * t + s.d[axis] - point[axis];
      double d1 = (3.0 * a * t + 2.0 * b) * t + c;
      double d2 = 6.0 * a * t + 2.0 * b;
      g += offset * d1;
      slope += d1 * d1 + offset * d2;
    }
    if (!(slope > 0.0)) break;  // not at a minimum's basin: keep the sampled answer
    // g is per unit of the segment's parameter; one segment spans 1 / segments of percent.
    percent = std::clamp(percent - g / slope / segments, lo, hi);
  }
  return percent;
}

// Each round samples the curve across [best - width, best + width], keeps the nearest point of
// those chords and narrows the width to one interval; Newton steps then settle the last bracket.
double Spline::RefineProjection(Vec3 point, int subdivisions, double from, double to, double best,
                                double width) const {
  for (int round = 0; round < subdivisions; ++round) {
    double lo = std::max(from, best - width);
    double hi = std::min(to, best + width);
    double step = (hi - lo) / kRefineIntervals;
    if (!(step > 0.0)) break;
    Nearest nearest;
    Vec3 a = EvaluatePosition(lo);
    double pa = lo;
    for (int i = 1; i <= kRefineIntervals; ++i) {
      double pb = i == kRefineIntervals ? hi : lo + step * i;
      Vec3 b = EvaluatePosition(pb);
      ConsiderChord(point, a, pa, b, pb, nearest);
      a = b;
      pa = pb;
    }
    best = nearest.percent;
    width = step;
  }
  return PolishProjection(point, best, std::max(from, best - width), std::min(to, best + width));
}

}  // namespace engine
