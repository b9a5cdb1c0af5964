// Goal: 10,000 routines started, each waiting one frame, and finished, in <= 2 ms.

#include <benchmark/benchmark.h>

#include "engine/app/engine.h"
#include "engine/scene/scene.h"

namespace {

struct Host : engine::Component {};

engine::Routine OneFrame(int& done) {
  co_await engine::NextFrame();
  ++done;
}

void BM_StartAndFinish10000Routines(benchmark::State& state) {
  engine::Engine e;
  Host& host = e.GetScene().CreateObject("host").AddComponent<Host>();
  int done = 0;
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) host.StartRoutine(OneFrame(done));
    e.RunFrame();  // resumes and finishes all of them, then frees their slots
  }
  benchmark::DoNotOptimize(done);
}
BENCHMARK(BM_StartAndFinish10000Routines)->Unit(benchmark::kMillisecond);

}  // namespace
