#pragma once
// A spline carried by a scene object, so that templates (stage tracks) bring their track along
// when they are instantiated. The points stay in world space: moving or turning the object does
// not move them; code that places a template replaces the points (SetPoints).

#include <span>
#include <utility>
#include <vector>

#include "engine/scene/component.h"
#include "engine/spline/spline.h"

namespace engine {

class SplineComputer : public Component {
 public:
  SplineComputer() = default;
  explicit SplineComputer(Spline spline) : spline_(std::move(spline)) {}
  /// A copy (instantiated template) gets its own copy of the spline.
  SplineComputer(const SplineComputer&) = default;

  Spline& GetSpline() { return spline_; }
  const Spline& GetSpline() const { return spline_; }

  SplineType Type() const { return spline_.Type(); }
  void SetType(SplineType type) { spline_.SetType(type); }
  const std::vector<SplinePoint>& GetPoints() const { return spline_.GetPoints(); }
  int PointCount() const { return spline_.PointCount(); }
  void SetPoints(std::span<const SplinePoint> points) { spline_.SetPoints(points); }

  SplineSample Evaluate(double percent) const { return spline_.Evaluate(percent); }
  void Evaluate(double percent, SplineSample& out) const { spline_.Evaluate(percent, out); }
  Vec3 EvaluatePosition(double percent) const { return spline_.EvaluatePosition(percent); }
  double Travel(double from, float distance, Spline::Direction direction = Spline::Direction::Forward) const {
    return spline_.Travel(from, distance, direction);
  }
  double Project(Vec3 point, int subdivisions = 4, double from = 0.0, double to = 1.0) const {
    return spline_.Project(point, subdivisions, from, to);
  }
  float CalculateLength(double from = 0.0, double to = 1.0) const { return spline_.CalculateLength(from, to); }

 private:
  Spline spline_;
};

}  // namespace engine
