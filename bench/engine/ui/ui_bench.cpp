// The UI toolkit's per-frame costs, on the main menu's own layout (content/ui/main_menu.json).
// Goals (release build, CPU time):
//   BM_MainMenuLayoutPass   the whole menu laid out and its quads built again     <= 200 us
//   BM_MainMenuBuildAndLayout  the same, built from its definition (texts wrapped afresh)
//   BM_SteadyUiFrame        the router's frame and the draw data, nothing changed   <= 20 us, 0 allocs
//   BM_TextLayout100        100 glyphs laid out, wrapped in a box                 <= 20 us
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/app/engine.h"
#include "engine/core/assets.h"
#include "engine/input/input_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/layout_file.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_system.h"
#include "support/alloc_counter.h"

namespace {

struct MenuScene {
  engine::Engine engine;
  engine::ui::Canvas* canvas = nullptr;
  engine::ui::UiSystem* ui = nullptr;
  MenuScene() {
    engine.AddSystem(std::make_unique<engine::InputSystem>());
    ui = &engine.AddSystem(std::make_unique<engine::ui::UiSystem>());
    canvas = &engine.GetScene().CreateObject("Canvas").AddComponent<engine::ui::Canvas>();
    auto doc = engine::ui::ReadLayout(engine::Assets::Path("ui/main_menu.json"));
    if (doc) engine::ui::Instantiate(doc->root, canvas->Root());
    canvas->DrawData();  // fonts rasterised, buffers grown
  }
};

void BM_MainMenuLayoutPass(benchmark::State& state) {
  MenuScene s;
  for (auto _ : state) {
    s.canvas->MarkDirty();
    benchmark::DoNotOptimize(s.canvas->DrawData().vertices.data());
  }
  state.counters["quads"] = s.canvas->DrawData().QuadCount();
}
BENCHMARK(BM_MainMenuLayoutPass)->Unit(benchmark::kMicrosecond);

// The menu built from its definition, laid out with every text wrapped afresh, and its quads built
// (what showing it the first time costs, fonts already rasterised).
void BM_MainMenuBuildAndLayout(benchmark::State& state) {
  MenuScene s;
  auto doc = engine::ui::ReadLayout(engine::Assets::Path("ui/main_menu.json"));
  for (auto _ : state) {
    s.canvas->Root().RemoveAllChildren();
    engine::ui::Instantiate(doc->root, s.canvas->Root());
    benchmark::DoNotOptimize(s.canvas->DrawData().vertices.data());
  }
}
BENCHMARK(BM_MainMenuBuildAndLayout)->Unit(benchmark::kMicrosecond);

void BM_SteadyUiFrame(benchmark::State& state) {
  MenuScene s;
  for (int i = 0; i < 3; ++i) {
    s.ui->BeginFrame();
    s.canvas->DrawData();
  }
  long long before = benchsupport::Allocations();
  for (auto _ : state) {
    s.ui->BeginFrame();
    benchmark::DoNotOptimize(s.canvas->DrawData().vertices.data());
  }
  state.counters["allocs/frame"] =
      static_cast<double>(benchsupport::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SteadyUiFrame)->Unit(benchmark::kMicrosecond);

void BM_TextLayout100(benchmark::State& state) {
  auto font = engine::ui::Font::Title();
  // 100 characters with the nickname table's ë, ’ and … among them.
  std::string text = "Zo\xC3\xAB\xE2\x80\x99s race to the finish\xE2\x80\xA6 past hammers, ropes and ramps; then the swings, "
                     "ladders and the last sprint!";
  engine::ui::TextStyle style;
  style.fontSize = 48;
  engine::ui::TextLayout layout;
  engine::ui::LayoutText(*font, text, style, {800, 600}, layout);
  long long before = benchsupport::Allocations();
  for (auto _ : state) {
    engine::ui::LayoutText(*font, text, style, {800, 600}, layout);
    benchmark::DoNotOptimize(layout.glyphs.data());
  }
  state.counters["glyphs"] = static_cast<double>(layout.glyphs.size());
  state.counters["allocs/iter"] =
      static_cast<double>(benchsupport::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TextLayout100)->Unit(benchmark::kMicrosecond);

}  // namespace
