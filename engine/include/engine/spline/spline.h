#pragma once
// A track through a list of points, in world space (moving a scene object that carries it does
// not move the points).
//
// Percent: a point on the spline is named by a percent in [0, 1]. Each segment (point i to point
// i + 1) owns an equal share of it, so point i sits at percent i / (count - 1); within a segment
// the percent is the curve's own parameter, not a share of the distance. Distances come from a
// table of samples, rebuilt on every change of points or type, that holds the integrated length
// up to each sample; between samples the length is integrated up to the percent. Travel inverts
// that mapping, so Travel and CalculateLength undo each other to rounding.
//
// Queries allocate nothing and may run on a const spline from any number of readers.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/spline/spline_point.h"

namespace engine {

class Spline {
 public:
  enum class Direction { Forward, Backward };

  Spline() = default;
  explicit Spline(std::span<const SplinePoint> points, SplineType type = SplineType::CatmullRom);
  /// Points that carry only a position (the other attributes at their defaults).
  static Spline FromPositions(std::span<const Vec3> positions, SplineType type = SplineType::CatmullRom);

  SplineType Type() const { return type_; }
  void SetType(SplineType type);

  const std::vector<SplinePoint>& GetPoints() const { return points_; }
  int PointCount() const { return static_cast<int>(points_.size()); }
  const SplinePoint& GetPoint(int index) const { return points_[static_cast<size_t>(index)]; }
  /// Replaces every point and rebuilds the table.
  void SetPoints(std::span<const SplinePoint> points);
  /// Replaces one point (ignored when out of range) and rebuilds the table.
  void SetPoint(int index, const SplinePoint& point);
  void SetPointPosition(int index, Vec3 position);
  /// The percent at which point `index` lies.
  double GetPointPercent(int index) const;

  /// Position, unit direction and blended attributes at `percent` (clamped to [0, 1]; NaN reads 0).
  /// With fewer than two points the direction is world forward.
  SplineSample Evaluate(double percent) const;
  void Evaluate(double percent, SplineSample& out) const;
  Vec3 EvaluatePosition(double percent) const;
  /// Evaluate's position and direction alone (the other attributes are not blended).
  void EvaluatePositionAndDirection(double percent, Vec3& position, Vec3& direction) const;

  /// The percent reached by moving `distance` along the spline from percent `from`, forward or
  /// backward (a negative distance goes the other way). Stops at the ends: 0 or 1 exactly.
  double Travel(double from, float distance, Direction direction = Direction::Forward) const;
  /// The percent in [from, to] of the spline point nearest to `point`. The table gives a first
  /// guess; each subdivision narrows it fourfold on the curve itself (see docs/splines.md).
  double Project(Vec3 point, int subdivisions = 4, double from = 0.0, double to = 1.0) const;
  /// Distance along the spline between two percents (in either order; never negative).
  float CalculateLength(double from = 0.0, double to = 1.0) const;

  /// Distance from the start to `percent`, and its inverse, through the table.
  double DistanceAt(double percent) const;
  double PercentAtDistance(double distance) const;

  bool operator==(const Spline& other) const { return type_ == other.type_ && points_ == other.points_; }

  /// A stamp taken from one process-wide counter on every change of points or type. A copy
  /// carries its source's stamp and a moved-from spline takes a fresh one, so two splines with
  /// the same stamp answer every query alike: callers key memos of query results on it.
  uint64_t Version() const { return version_.value; }

 private:
  // One segment as a cubic polynomial in its parameter t in [0, 1]: ((a t + b) t + c) t + d.
  // Linear segments have a = b = 0. `fallback` is the heading used where the derivative vanishes
  // (repeated points): the nearest non-degenerate segment's chord.
  struct Segment {
    Vec3 a, b, c, d;
    Vec3 fallback;
  };

  void Rebuild();
  void BuildSegments();
  void BuildTable();
  int SegmentCount() const { return static_cast<int>(segments_.size()); }
  // Segment index and its parameter for a clamped percent.
  int Locate(double percent, double& t) const;
  Vec3 SegmentPosition(int segment, double t) const;
  Vec3 SegmentDirection(int segment, double t) const;
  double RefineProjection(Vec3 point, int subdivisions, double from, double to, double best,
                          double width) const;
  double PolishProjection(Vec3 point, double percent, double lo, double hi) const;
  double SolvePieceFraction(int piece, double rest, double pieceLength, double guess) const;
  static double Speed(const Segment& s, double t);
  static double ArcLength(const Segment& s, double t0, double t1);

  std::vector<SplinePoint> points_;
  SplineType type_ = SplineType::CatmullRom;
  std::vector<Segment> segments_;
  // Samples evenly spaced in percent (samplesPerSegment_ per segment, plus the last point): their
  // positions, for the first guess of a projection, and the distance from the start to each.
  std::vector<Vec3> samplePositions_;
  std::vector<double> sampleDistances_;
  int samplesPerSegment_ = 1;

  struct Stamp {
    uint64_t value = 0;  // 0: the empty spline every default-constructed one starts as
    Stamp() = default;
    Stamp(const Stamp&) = default;
    Stamp& operator=(const Stamp&) = default;
    Stamp(Stamp&& other) noexcept : value(other.value) { other.value = Next(); }
    Stamp& operator=(Stamp&& other) noexcept;
    static uint64_t Next();
  };
  Stamp version_;
};

}  // namespace engine
