// Goals: a travel plus an evaluation (one racer's track sample) <= 300 ns; a projection with 3
// subdivisions over a 20-point track <= 20 us. Neither may allocate ("allocs/op", goal 0).

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/spline/spline.h"
#include "support/alloc_counter.h"

namespace {

// A 20-point stage-like track: about 5 units between points, turning and climbing gently.
engine::Spline Track(engine::SplineType type) {
  std::vector<engine::Vec3> pts;
  engine::Vec3 p{};
  float heading = 0.0f;
  for (int i = 0; i < 20; ++i) {
    pts.push_back(p);
    heading += 25.0f * std::sin(static_cast<float>(i) * 0.7f);
    float rad = heading * engine::kDeg2Rad;
    p += engine::Vec3{std::sin(rad), 0.1f * std::sin(static_cast<float>(i)), std::cos(rad)} * 5.0f;
  }
  return engine::Spline::FromPositions(pts, type);
}

void CountAllocations(benchmark::State& state, long long before) {
  state.counters["allocs/op"] = benchmark::Counter(
      static_cast<double>(benchsupport::Allocations() - before), benchmark::Counter::kAvgIterations);
}

void BM_TravelAndEvaluate(benchmark::State& state) {
  engine::Spline track = Track(static_cast<engine::SplineType>(state.range(0)));
  float length = track.CalculateLength();
  float distance = 0.0f;
  engine::SplineSample sample;
  long long before = benchsupport::Allocations();
  for (auto _ : state) {
    distance += 0.37f;
    if (distance > length) distance -= length;
    track.Evaluate(track.Travel(0.0, distance), sample);
    benchmark::DoNotOptimize(sample);
  }
  CountAllocations(state, before);
}
BENCHMARK(BM_TravelAndEvaluate)->ArgName("catmullRom")->Arg(1)->Arg(0)->Unit(benchmark::kNanosecond);

void BM_Project3Subdivisions(benchmark::State& state) {
  engine::Spline track = Track(static_cast<engine::SplineType>(state.range(0)));
  // Points a little off the track, all along it.
  std::vector<engine::Vec3> queries;
  for (int i = 0; i < 64; ++i) {
    engine::SplineSample s = track.Evaluate(i / 63.0);
    queries.push_back(s.position + engine::Cross(s.direction, engine::Vec3::Up()) * 1.5f + engine::Vec3{0, 0.8f, 0});
  }
  size_t i = 0;
  long long before = benchsupport::Allocations();
  for (auto _ : state) {
    double p = track.Project(queries[i], 3);
    benchmark::DoNotOptimize(p);
    i = (i + 1) % queries.size();
  }
  CountAllocations(state, before);
}
BENCHMARK(BM_Project3Subdivisions)->ArgName("catmullRom")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
