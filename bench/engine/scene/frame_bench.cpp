// Goal: one frame of 1,000 active components with a per-frame callback in <= 20 us, with no heap
// allocation in steady state (reported as the "allocs/frame" counter, goal 0).

#include <benchmark/benchmark.h>

#include "engine/app/engine.h"
#include "engine/scene/scene.h"
#include "support/alloc_counter.h"

namespace {

struct Mover : engine::Component {
  float speed = 1.0f;
  void Update() override {
    engine::Transform& t = GetTransform();
    t.SetLocalPosition(t.LocalPosition() + engine::Vec3{0, 0, speed * 0.001f});
  }
};

// Components with no per-frame work must cost nothing.
struct Idle : engine::Component {};

void BM_FrameOf1000Components(benchmark::State& state) {
  engine::Engine e;
  for (int i = 0; i < 1000; ++i) {
    engine::GameObject& o = e.GetScene().CreateObject("mover");
    o.AddComponent<Mover>();
    o.AddComponent<Idle>();
  }
  for (int i = 0; i < 10; ++i) e.RunFrame();  // warm up: Start, list compaction
  long long before = benchsupport::Allocations();
  int64_t frames = 0;
  for (auto _ : state) {
    e.RunFrame();
    ++frames;
  }
  state.counters["allocs/frame"] =
      static_cast<double>(benchsupport::Allocations() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_FrameOf1000Components)->Unit(benchmark::kMicrosecond);

}  // namespace
