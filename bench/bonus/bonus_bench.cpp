// Goal: a bonus-level frame (the crowd led by the autoplay through the authored bonus stages,
// obstacles moving, the whole game scene stepped) simulated headless in <= 40 us of CPU per 60 Hz
// frame with the authored crowd of 10, release build; the crowd of 50 shows how it grows.
// "bonus frames" counts the frames measured while a bonus level runs; "allocs/frame" the heap
// allocations per steady frame (goal 0; every allocator counted), where a steady frame is one in
// which no racer changed state; "allocs max" the most in one such frame. BM_DriverStep times the
// driver's own per-frame work (PositionFinder::Update) alone.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "bonus_game.h"
#include "support/alloc_counter.h"

namespace {

using benchsupport::BonusGame;
using Game = BonusGame;

[[gnu::noinline]] void BonusFrame(Game& game) { game.Frame(); }

void BM_BonusLevelFrame(benchmark::State& state) {
  engine::Log::SetFilter(engine::LogLevel::Error);
  Game game(static_cast<int>(state.range(0)));
  long long bonusFrames = 0, steadyFrames = 0, allocations = 0, worst = 0;
  for (auto _ : state) {
    if (!game.Playing()) {
      game.Frame();
      continue;
    }
    std::array<int, 6> before = game.States();
    long long allocsBefore = benchsupport::Allocations();
    benchsupport::ArmSites();
    BonusFrame(game);
    ++bonusFrames;
    bool steady = game.Playing() && game.States() == before;
    benchsupport::DisarmSites(steady);
    if (!steady) continue;
    ++steadyFrames;
    long long made = benchsupport::Allocations() - allocsBefore;
    allocations += made;
    worst = std::max(worst, made);
  }
  state.counters["bonus frames"] = static_cast<double>(bonusFrames);
  state.counters["allocs/frame"] = steadyFrames ? static_cast<double>(allocations) / static_cast<double>(steadyFrames) : 0.0;
  state.counters["allocs max"] = static_cast<double>(worst);
}
BENCHMARK(BM_BonusLevelFrame)->Arg(10)->Arg(50)->Iterations(20000)->Unit(benchmark::kMicrosecond);

void BM_DriverStep(benchmark::State& state) {
  engine::Log::SetFilter(engine::LogLevel::Error);
  Game game(static_cast<int>(state.range(0)));
  PositionFinder* finder = PositionFinder::instance.Get();
  long long allocations = 0, steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!game.Playing()) {
      while (!game.Playing()) game.Frame();
      finder = PositionFinder::instance.Get();
    } else {
      game.Frame();
    }
    long long before = benchsupport::Allocations();
    state.ResumeTiming();
    finder->Update();
    state.PauseTiming();
    allocations += benchsupport::Allocations() - before;
    ++steps;
    state.ResumeTiming();
  }
  state.counters["allocs/step"] = steps ? static_cast<double>(allocations) / static_cast<double>(steps) : 0.0;
}
BENCHMARK(BM_DriverStep)->Arg(10)->Arg(50)->Iterations(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
