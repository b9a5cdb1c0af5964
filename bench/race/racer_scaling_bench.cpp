// How a racing frame grows with the number of racers: 3 ... 500 AI racers running together on
// one stage (the whole engine frame: physics, updates, animators, poses), headless, release build.
// Goals: the cost per racer at 500 racers within 1.5x of that at 10; 30 racers <= 40 us per frame;
// 500 racers <= 2 ms per frame; no heap allocation per frame ("allocs/frame", counted over every
// allocator).
//
// "per racer" is the frame time divided by the racers. Instruction counts come from running this
// program under callgrind with collection switched on only inside MeasuredFrames (bench/run does):
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*MeasuredFrames*'
//       build/release/bench/race/racer_scaling_bench --benchmark_filter=/100$ ...

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/app/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "race/racer_track.h"
#include "support/alloc_counter.h"

namespace {

using benchsupport::KeepOnTrack;

// Frames before the measurement (the run takes over, every lazy buffer gets its size);
// RACE_BENCH_WARMUP_FRAMES shortens them for slow runs under callgrind.
int WarmUpFrames() {
  const char* text = std::getenv("RACE_BENCH_WARMUP_FRAMES");
  int frames = text ? std::atoi(text) : 0;
  return frames > 0 ? frames : 120;
}

[[gnu::noinline]] void WarmUp(engine::Engine& engine, const std::vector<ActorControllerBase*>& racers) {
  for (int i = WarmUpFrames(); i > 0; --i) {
    engine.RunFrame();
    for (ActorControllerBase* racer : racers) KeepOnTrack(*racer);
  }
}

// Frames run in MeasuredFrames by this process, over every run Google Benchmark makes.
long long g_measuredFrames = 0;

// Not inlined, so that callgrind can collect exactly these frames.
[[gnu::noinline]] void MeasuredFrames(engine::Engine& engine, const std::vector<ActorControllerBase*>& racers,
                                      int frames) {
  g_measuredFrames += frames;
  for (int i = 0; i < frames; ++i) {
    engine.RunFrame();
    for (ActorControllerBase* racer : racers) KeepOnTrack(*racer);
  }
}

void BM_RacersOnOneStage(benchmark::State& state) {
  engine::Log::SetFilter(engine::LogLevel::Warning);
  const int count = static_cast<int>(state.range(0));
  engine::Engine engine;
  engine.AddSystem(std::make_unique<engine::PhysicsWorld>());
  engine::Scene& scene = engine.GetScene();
  benchsupport::BuildTrack(scene, true);
  benchsupport::RacerSetup setup;
  std::vector<ActorControllerBase*> racers;
  for (int i = 0; i < count; ++i) racers.push_back(&setup.Build(scene, true));
  WarmUp(engine, racers);
  long long before = benchsupport::Allocations();
  for (auto _ : state) MeasuredFrames(engine, racers, 1);
  double frames = static_cast<double>(state.iterations());
  state.counters["allocs/frame"] = static_cast<double>(benchsupport::Allocations() - before) / frames;
  state.counters["racers"] = count;
  // Instructions per frame under callgrind = collected instructions / this (one benchmark per run).
  state.counters["frames in process"] = static_cast<double>(g_measuredFrames);
  state.counters["per racer"] =
      benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  scene.Clear();
}
BENCHMARK(BM_RacersOnOneStage)->Arg(3)->Arg(10)->Arg(30)->Arg(100)->Arg(300)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
