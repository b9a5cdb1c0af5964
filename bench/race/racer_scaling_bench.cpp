// How a racing frame grows with the number of racers: 3 ... 500 AI racers running together on
// one stage (the whole engine frame: physics, updates, animators, poses), headless, release build.
// Goals: the cost per racer at 500 racers within 1.5x of that at 10; 30 racers <= 40 us per frame;
// 500 racers <= 2 ms per frame; no heap allocation per frame ("allocs/frame", counted over every
// allocator).
//
// "per racer" is the frame time divided by the racers. Instruction counts come from running this
// program under callgrind with collection switched on only inside MeasuredFrames (bench/run does):
//   RACE_BENCH_CALLGRIND_FRAMES=60 valgrind --tool=callgrind --collect-atstart=no
//       --toggle-collect='*MeasuredFrames*' racer_scaling_bench --benchmark_filter=/100$
// and divides the collected instructions by 60 frames and the racers.

#include <benchmark/benchmark.h>

#include <algorithm>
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

void RunFrames(engine::Engine& engine, const std::vector<ActorControllerBase*>& racers, int frames) {
  for (int i = 0; i < frames; ++i) {
    engine.RunFrame();
    for (ActorControllerBase* racer : racers) KeepOnTrack(*racer);
  }
}

// Not inlined, so that callgrind can collect exactly these frames. They run only when
// RACE_BENCH_CALLGRIND_FRAMES asks for them (a multiple of 6 frames holds a whole number of
// 50 Hz physics steps).
[[gnu::noinline]] void MeasuredFrames(engine::Engine& engine, const std::vector<ActorControllerBase*>& racers,
                                      int frames) {
  RunFrames(engine, racers, frames);
}

int CallgrindFrames() {
  const char* text = std::getenv("RACE_BENCH_CALLGRIND_FRAMES");
  return text ? std::max(0, std::atoi(text)) : 0;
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
  RunFrames(engine, racers, WarmUpFrames());
  // Once per process: Google Benchmark calls this function again for each of its runs.
  static bool collected = false;
  if (int frames = CallgrindFrames()) {
    if (!collected) MeasuredFrames(engine, racers, frames);
    collected = true;
    state.counters["callgrind frames"] = frames;
  }
  long long before = benchsupport::Allocations();
  for (auto _ : state) RunFrames(engine, racers, 1);
  double frames = static_cast<double>(state.iterations());
  state.counters["allocs/frame"] = static_cast<double>(benchsupport::Allocations() - before) / frames;
  state.counters["racers"] = count;
  state.counters["per racer"] =
      benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  scene.Clear();
}
BENCHMARK(BM_RacersOnOneStage)->Arg(3)->Arg(10)->Arg(30)->Arg(100)->Arg(300)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
