// Render submission of a five-stage track (about 300 renderers, sky, water, sprites, particles).
// Goals (release build, CPU time per frame):
//   BM_DrawListBuild    culling, sorting and batching alone                 well under 2 ms
//   BM_GlRenderSubmit   the renderer's Render(): draw list + GL calls        <= 2 ms
//   BM_SteadyFrame      a whole engine frame with the GL renderer            0 heap allocations
// Heap allocations are counted with a replaced global operator new; "allocs/frame" must read 0.
// The GL benchmarks use SDL's offscreen driver (EGL on Mesa) and skip without it.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/app/engine.h"
#include "support/demo_scene.h"
#include "engine/render/platform.h"
#include "engine/render/render_settings.h"
#include "render/draw_list.h"

// g++ 12 pairs the inlined replacement new with free() and warns falsely at -O3.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<uint64_t> g_allocations{0};
// Set while a steady frame runs: `break operator new if g_inFrame` in gdb finds a stray allocation.
volatile bool g_inFrame = false;
}

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kStages = 5;

void BM_DrawListBuild(benchmark::State& state) {
  engine::Engine engine;
  engine::AddHeadlessSystems(engine);
  testsupport::DemoScene demo = testsupport::BuildDemoScene(engine.GetScene(), {kStages, false});
  demo.camera->farClip = 1000;  // the whole track in view: the worst case
  engine.RunFrames(30);
  engine::DrawList list;
  list.Build(*demo.camera, 9.0f / 16.0f);
  uint64_t before = g_allocations.load();
  for (auto _ : state) {
    list.Build(*demo.camera, 9.0f / 16.0f);
    benchmark::DoNotOptimize(list.Batches().data());
  }
  state.counters["allocs/frame"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
  state.counters["objects"] = list.Stats().visible;
  state.counters["batches"] = static_cast<double>(list.Batches().size());
  engine::RenderSettings::Reset();
}
BENCHMARK(BM_DrawListBuild)->Unit(benchmark::kMicrosecond);

// The same scene and frame without a GPU: separates the scene's own allocations from the renderer's.
void BM_SteadyFrameHeadless(benchmark::State& state) {
  engine::Engine engine;
  engine::AddHeadlessSystems(engine);
  testsupport::BuildDemoScene(engine.GetScene(), {kStages, false});
  engine.RunFrames(30);
  uint64_t before = g_allocations.load();
  for (auto _ : state) {
    g_inFrame = true;
    engine.RunFrame();
    g_inFrame = false;
  }
  state.counters["allocs/frame"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
  engine::RenderSettings::Reset();
}
BENCHMARK(BM_SteadyFrameHeadless)->Unit(benchmark::kMicrosecond);

struct GlScene {
  engine::Engine engine;
  engine::PlatformSystems systems;
  testsupport::DemoScene demo;
  bool ok = false;
  GlScene() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    engine::WindowConfig wc;
    wc.scale = 0.5f;
    systems = engine::AddWindowedSystems(engine, wc, &error);
    if (!systems.window) return;
    demo = testsupport::BuildDemoScene(engine.GetScene(), {kStages, false});
    demo.camera->farClip = 1000;
    engine.RunFrames(30);  // uploads, particle pools and lists reach their steady size
    ok = true;
  }
  ~GlScene() { engine::RenderSettings::Reset(); }
};

void BM_GlRenderSubmit(benchmark::State& state) {
  GlScene s;
  if (!s.ok) {
    state.SkipWithError("no GL context through the offscreen driver");
    return;
  }
  for (auto _ : state) {
    s.systems.renderer->Render();
    state.PauseTiming();
    s.systems.renderer->EndFrame();  // present: waits for the rasteriser, not submission
    state.ResumeTiming();
  }
  state.counters["draws"] = s.systems.renderer->Stats().drawCalls;
  state.counters["objects"] = s.systems.renderer->Stats().visibleObjects;
}
BENCHMARK(BM_GlRenderSubmit)->Unit(benchmark::kMicrosecond);

void BM_SteadyFrame(benchmark::State& state) {
  GlScene s;
  if (!s.ok) {
    state.SkipWithError("no GL context through the offscreen driver");
    return;
  }
  uint64_t before = g_allocations.load();
  for (auto _ : state) {
    g_inFrame = true;
    s.engine.RunFrame();
    g_inFrame = false;
  }
  state.counters["allocs/frame"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SteadyFrame)->Unit(benchmark::kMillisecond);

}  // namespace
