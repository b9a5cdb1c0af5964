#include "engine/spline/spline.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Samples per curved segment. With 16 the chords of the table stay within a few millimetres of
// a curve turning 90 degrees over 5 units, which is what a projection's first guess needs; lengths
// do not depend on it (they are integrated, see BuildTable).
constexpr int kCurvedSamplesPerSegment = 16;

// Five-point Gauss-Legendre rule on [-1, 1] for the length of each table piece: the speed of a
// cubic over a sixteenth of a segment is smooth, and five nodes integrate it far more closely than
// a chord (which always comes out short).
constexpr double kGaussNodes[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                                   0.9061798459386640};
constexpr double kGaussWeights[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                     0.2369268850561891, 0.2369268850561891};

double ClampPercent(double p) { return p > 0.0 ? (p < 1.0 ? p : 1.0) : 0.0; }  // NaN -> 0

Vec3 Lerp3(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

}  // namespace

// |C'(t)| of a segment, in double: lengths accumulate over the whole track.
double Spline::Speed(const Segment& s, double t) {
  double vx = (3.0 * s.a.x * t + 2.0 * s.b.x) * t + s.c.x;
  double vy = (3.0 * s.a.y * t + 2.0 * s.b.y) * t + s.c.y;
  double vz = (3.0 * s.a.z * t + 2.0 * s.b.z) * t + s.c.z;
  return std::sqrt(vx * vx + vy * vy + vz * vz);
}

// Length of a segment between parameters t0 and t1: the speed integrated by Gauss-Legendre.
double Spline::ArcLength(const Segment& s, double t0, double t1) {
  double half = 0.5 * (t1 - t0);
  double sum = 0.0;
  for (int g = 0; g < 5; ++g) sum += kGaussWeights[g] * Speed(s, t0 + half * (kGaussNodes[g] + 1.0));
  return sum * half;
}

Spline::Spline(std::span<const SplinePoint> points, SplineType type)
    : points_(points.begin(), points.end()), type_(type) {
  Rebuild();
}

Spline Spline::FromPositions(std::span<const Vec3> positions, SplineType type) {
  Spline s;
  s.type_ = type;
  s.points_.reserve(positions.size());
  for (Vec3 p : positions) s.points_.emplace_back(p);
  s.Rebuild();
  return s;
}

void Spline::SetType(SplineType type) {
  if (type == type_) return;
  type_ = type;
  Rebuild();
}

void Spline::SetPoints(std::span<const SplinePoint> points) {
  points_.assign(points.begin(), points.end());
  Rebuild();
}

void Spline::SetPoint(int index, const SplinePoint& point) {
  if (index < 0 || index >= PointCount()) return;
  points_[static_cast<size_t>(index)] = point;
  Rebuild();
}

void Spline::SetPointPosition(int index, Vec3 position) {
  if (index < 0 || index >= PointCount()) return;
  SplinePoint p = points_[static_cast<size_t>(index)];
  p.position = position;
  SetPoint(index, p);
}

double Spline::GetPointPercent(int index) const {
  if (PointCount() < 2) return 0.0;
  return ClampPercent(static_cast<double>(index) / static_cast<double>(PointCount() - 1));
}

SplineSample Spline::Evaluate(double percent) const {
  SplineSample s;
  Evaluate(percent, s);
  return s;
}

void Spline::Evaluate(double percent, SplineSample& out) const {
  out = SplineSample{};
  out.percent = ClampPercent(percent);
  if (points_.empty()) return;
  if (points_.size() == 1) {
    const SplinePoint& p = points_[0];
    out.position = p.position;
    out.normal = p.normal;
    out.size = p.size;
    out.color = p.color;
    return;
  }
  double t = 0.0;
  int i = Locate(out.percent, t);
  const SplinePoint& p0 = points_[static_cast<size_t>(i)];
  const SplinePoint& p1 = points_[static_cast<size_t>(i) + 1];
  float ft = static_cast<float>(t);
  out.position = SegmentPosition(i, t);
  out.direction = SegmentDirection(i, t);
  Vec3 normal = Lerp3(p0.normal, p1.normal, ft).Normalized();
  out.normal = normal == Vec3{} ? p0.normal : normal;
  out.size = LerpUnclamped(p0.size, p1.size, ft);
  out.color = Lerp(p0.color, p1.color, ft);
}

Vec3 Spline::EvaluatePosition(double percent) const {
  if (points_.empty()) return {};
  if (points_.size() == 1) return points_[0].position;
  double t = 0.0;
  int i = Locate(ClampPercent(percent), t);
  return SegmentPosition(i, t);
}

void Spline::EvaluatePositionAndDirection(double percent, Vec3& position, Vec3& direction) const {
  position = {};
  direction = Vec3::Forward();
  if (points_.empty()) return;
  if (points_.size() == 1) {
    position = points_[0].position;
    return;
  }
  double t = 0.0;
  int i = Locate(ClampPercent(percent), t);
  position = SegmentPosition(i, t);
  direction = SegmentDirection(i, t);
}

double Spline::Travel(double from, float distance, Direction direction) const {
  from = ClampPercent(from);
  double moved = direction == Direction::Forward ? distance : -static_cast<double>(distance);
  // Moving by nothing stays put, even inside a run of repeated points (zero length), where the
  // distance-to-percent mapping would pick the start of the run.
  if (!(std::fabs(moved) > 0.0) || sampleDistances_.empty()) return from;  // also NaN
  double total = sampleDistances_.back();
  double target = DistanceAt(from) + moved;
  // The ends are exact, so that travelling the whole length (a float, as callers keep it) lands on
  // the last point: within float rounding of the total counts as there.
  double slack = total * std::numeric_limits<float>::epsilon();
  if (target >= total - slack) return 1.0;
  if (target <= slack) return 0.0;
  return PercentAtDistance(target);
}

float Spline::CalculateLength(double from, double to) const {
  return static_cast<float>(std::fabs(DistanceAt(to) - DistanceAt(from)));
}

double Spline::DistanceAt(double percent) const {
  if (sampleDistances_.size() < 2) return 0.0;
  int n = static_cast<int>(sampleDistances_.size()) - 1;
  double u = ClampPercent(percent) * n;
  int k = std::min(static_cast<int>(u), n - 1);
  double frac = u - k;
  double d0 = sampleDistances_[static_cast<size_t>(k)];
  if (frac == 0.0) return d0;
  // Straight pieces run at constant speed; curved ones are integrated up to the percent.
  if (type_ == SplineType::Linear) return d0 + frac * (sampleDistances_[static_cast<size_t>(k) + 1] - d0);
  const Segment& seg = segments_[static_cast<size_t>(k / samplesPerSegment_)];
  double t0 = static_cast<double>(k % samplesPerSegment_) / samplesPerSegment_;
  return d0 + ArcLength(seg, t0, t0 + frac / samplesPerSegment_);
}

double Spline::PercentAtDistance(double distance) const {
  if (sampleDistances_.size() < 2) return 0.0;
  if (!(distance > 0.0)) return 0.0;
  if (distance >= sampleDistances_.back()) return 1.0;
  int n = static_cast<int>(sampleDistances_.size()) - 1;
  // The first sample at or beyond the distance; the answer lies in the piece ending there.
  auto it = std::lower_bound(sampleDistances_.begin(), sampleDistances_.end(), distance);
  int k = static_cast<int>(it - sampleDistances_.begin()) - 1;
  double d0 = sampleDistances_[static_cast<size_t>(k)];
  double piece = sampleDistances_[static_cast<size_t>(k) + 1] - d0;
  double rest = distance - d0;
  double frac = piece > 0.0 ? rest / piece : 0.0;
  if (type_ != SplineType::Linear && piece > 0.0) frac = SolvePieceFraction(k, rest, piece, frac);
  return (k + frac) / n;
}

// Newton's method for the fraction of piece k whose integrated length is `rest`, from the guess
// of constant speed. The length grows with the speed, so each step divides by it; the speed over
// a piece varies little, so two steps usually get within 1e-10 of the piece, far below what float
// positions resolve.
double Spline::SolvePieceFraction(int k, double rest, double piece, double frac) const {
  const Segment& seg = segments_[static_cast<size_t>(k / samplesPerSegment_)];
  double step = 1.0 / samplesPerSegment_;
  double t0 = (k % samplesPerSegment_) * step;
  for (int iteration = 0; iteration < 4; ++iteration) {
    double t = t0 + frac * step;
    double error = ArcLength(seg, t0, t) - rest;
    if (std::fabs(error) <= 1e-10 * piece) break;
    double rate = Speed(seg, t) * step;
    if (!(rate > 0.0)) break;
    frac = std::clamp(frac - error / rate, 0.0, 1.0);
  }
  return frac;
}

int Spline::Locate(double percent, double& t) const {
  int count = SegmentCount();
  double u = percent * count;
  int i = std::min(static_cast<int>(u), count - 1);
  t = u - i;
  return i;
}

Vec3 Spline::SegmentPosition(int segment, double t) const {
  // The polynomial's sum at t = 1 is off by rounding; the point itself is exact.
  if (t >= 1.0) return points_[static_cast<size_t>(segment) + 1].position;
  const Segment& s = segments_[static_cast<size_t>(segment)];
  float ft = static_cast<float>(t);
  return ((s.a * ft + s.b) * ft + s.c) * ft + s.d;
}

Vec3 Spline::SegmentDirection(int segment, double t) const {
  const Segment& s = segments_[static_cast<size_t>(segment)];
  float ft = static_cast<float>(t);
  Vec3 derivative = (s.a * (3.0f * ft) + s.b * 2.0f) * ft + s.c;
  float m = derivative.Magnitude();
  return m > 1e-6f ? derivative / m : s.fallback;
}

uint64_t Spline::Stamp::Next() {
  static std::atomic<uint64_t> counter{0};
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

Spline::Stamp& Spline::Stamp::operator=(Stamp&& other) noexcept {
  if (this != &other) {
    value = other.value;
    other.value = Next();
  }
  return *this;
}

void Spline::Rebuild() {
  BuildSegments();
  BuildTable();
  version_.value = Stamp::Next();
}

void Spline::BuildSegments() {
  segments_.clear();
  int n = PointCount();
  if (n < 2) return;
  segments_.resize(static_cast<size_t>(n - 1));
  auto pos = [&](int i) { return points_[static_cast<size_t>(i)].position; };
  for (int i = 0; i + 1 < n; ++i) {
    Segment& s = segments_[static_cast<size_t>(i)];
    Vec3 p1 = pos(i), p2 = pos(i + 1);
    if (type_ == SplineType::Linear) {
      s = {Vec3{}, Vec3{}, p2 - p1, p1, Vec3{}};
      continue;
    }
    // Uniform Catmull-Rom: the tangent at a point is half the chord between its neighbours. The
    // ends use a neighbour mirrored through the end point, so the curve leaves the first point
    // towards the second and arrives at the last point along the last chord.
    Vec3 p0 = i > 0 ? pos(i - 1) : p1 * 2.0f - p2;
    Vec3 p3 = i + 2 < n ? pos(i + 2) : p2 * 2.0f - p1;
    Vec3 m1 = (p2 - p0) * 0.5f;
    Vec3 m2 = (p3 - p1) * 0.5f;
    s.a = p1 * 2.0f - p2 * 2.0f + m1 + m2;
    s.b = p2 * 3.0f - p1 * 3.0f - m1 * 2.0f - m2;
    s.c = m1;
    s.d = p1;
  }
  // Headings for degenerate spots: the segment's own chord, else the nearest later one, else the
  // nearest earlier one, else world forward.
  Vec3 next = Vec3::Forward();
  bool found = false;
  for (int i = n - 2; i >= 0; --i) {
    Vec3 chord = (pos(i + 1) - pos(i)).Normalized();
    if (chord != Vec3{}) next = chord, found = true;
    segments_[static_cast<size_t>(i)].fallback = found ? next : Vec3{};
  }
  Vec3 previous = Vec3::Forward();
  for (Segment& s : segments_) {
    if (s.fallback == Vec3{}) s.fallback = previous;
    previous = s.fallback;
  }
}

void Spline::BuildTable() {
  samplePositions_.clear();
  sampleDistances_.clear();
  int count = SegmentCount();
  if (count == 0) return;
  samplesPerSegment_ = type_ == SplineType::Linear ? 1 : kCurvedSamplesPerSegment;
  size_t total = static_cast<size_t>(count) * static_cast<size_t>(samplesPerSegment_) + 1;
  samplePositions_.reserve(total);
  sampleDistances_.reserve(total);
  double step = 1.0 / samplesPerSegment_;
  double distance = 0.0;
  for (int i = 0; i < count; ++i) {
    const Segment& s = segments_[static_cast<size_t>(i)];
    for (int j = 0; j < samplesPerSegment_; ++j) {
      double t0 = j * step;
      samplePositions_.push_back(SegmentPosition(i, t0));
      sampleDistances_.push_back(distance);
      distance += ArcLength(s, t0, t0 + step);
    }
  }
  samplePositions_.push_back(points_.back().position);
  sampleDistances_.push_back(distance);
}

}  // namespace engine
