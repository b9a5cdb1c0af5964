// Goals (release build): opening the store, that is building every tile of the item file in its
// grid and laying out and meshing the store screen, <= 5 ms; a steady frame with the store shown
// (the preview model turning and dancing, the screen unchanged) <= 50 us of CPU and 0 heap
// allocations.
//
// The scene holds the store alone (a game manager for the gold, one canvas), so the frame figure is
// what the store itself costs. The item file and the layouts are read once, outside the timing,
// as the game reads them at start-up; the preview model is built outside it too (a racer with
// every character model, built once per run).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "engine/app/engine.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/element.h"
#include "engine/ui/layout_file.h"
#include "engine/ui/sprite_file.h"
#include "support/alloc_counter.h"
#include "ui/store_builder.h"
#include "ui/store_catalog.h"
#include "ui/store_item_script.h"
#include "ui/store_manager.h"

namespace {

struct StoreScene {
  StoreScene() {
    engine::Log::SetFilter(engine::LogLevel::Error);
    engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
    engine.AddSystem(std::make_unique<engine::PhysicsWorld>());
    engine.GetScene().CreateObject("GameManager").AddComponent<GameManager>().SetGoldCount(150);
    engine::GameObject& ui = engine.GetScene().CreateObject("Ui");
    canvas = &ui.AddComponent<engine::ui::Canvas>();
    overlay = &canvas->Root().AddChild("store");
    store = &GameUI::BuildStore(engine.GetScene(), ui.GetTransform(), *overlay,
                                GameUI::StoreCatalog::Load(GameUI::StoreCatalog::DefaultPath()));
    store->InitializeStore();
    store->Show(true);
  }
  size_t Canvas() {
    canvas->UpdateLayout();
    return canvas->DrawData().vertices.size();
  }

  engine::Engine engine{engine::EngineConfig{}};
  engine::ui::Canvas* canvas = nullptr;
  engine::ui::Element* overlay = nullptr;
  GameUI::StoreManager* store = nullptr;
};

// Every tile built again from the layout and the items, the tabs initialised, the screen laid out
// and meshed: what opening a store of this many items costs.
void BM_StoreOpen(benchmark::State& state) {
  StoreScene scene;
  auto tileDoc = engine::ui::ReadLayout(engine::Assets::Path("ui/store_tile.json"));
  std::vector<engine::ui::Element*> grids;
  for (const auto& data : scene.store->typeDatas) grids.push_back(&data.itemContainer->Child(0));
  size_t tiles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (engine::ui::Element* grid : grids) grid->RemoveAllChildren();
    for (auto& data : scene.store->typeDatas) data.Items.clear();
    scene.Canvas();
    state.ResumeTiming();
    tiles = 0;
    for (size_t k = 0; k < grids.size(); ++k)
      for (const auto& item : scene.store->catalog.items[k]) {
        engine::ui::Element& e = engine::ui::Instantiate(tileDoc->root, *grids[k]);
        auto& tile = e.Add<GameUI::StoreItemScript>();
        tile.itemId = item.itemId;
        tile.itemType = item.type;
        tile.price = item.price;
        tile.defaultItem = item.defaultItem;
        tile.shirtTexture = item.shirtTexture;
        ++tiles;
      }
    for (size_t i = 0; i < scene.store->typeDatas.size(); ++i) {
      auto& data = scene.store->typeDatas[i];
      data.tab = nullptr;  // the tabs keep the binding of the first opening
      data.Initialize(static_cast<int>(i));
    }
    scene.store->SelectTab(0);
    benchmark::DoNotOptimize(scene.Canvas());
  }
  state.counters["tiles"] = static_cast<double>(tiles);
}
BENCHMARK(BM_StoreOpen)->Unit(benchmark::kMillisecond);

// Reading every item's tile picture (PNG decode and the flip to bottom-up rows), which building
// the store does once at start-up: no goal, the figure says what the committed tiles cost.
void BM_TilePictures(benchmark::State& state) {
  engine::Log::SetFilter(engine::LogLevel::Error);
  const GameUI::StoreCatalog catalog = GameUI::StoreCatalog::Load(GameUI::StoreCatalog::DefaultPath());
  std::vector<std::string> paths;
  for (const auto& kind : catalog.items)
    for (const GameUI::StoreItemDefinition& item : kind)
      if (!item.picture.empty()) paths.push_back(engine::Assets::Path("store/" + item.picture));
  for (auto _ : state)
    for (const std::string& path : paths) benchmark::DoNotOptimize(engine::ui::LoadSpriteFile(path));
  state.counters["pictures"] = static_cast<double>(paths.size());
}
BENCHMARK(BM_TilePictures)->Unit(benchmark::kMillisecond);

void BM_SteadyStoreFrame(benchmark::State& state) {
  StoreScene scene;
  scene.store->OnItemClicked(*scene.store->typeDatas[1].Items.at(2));  // a dance plays on the model
  for (int i = 0; i < 120; ++i) {
    scene.engine.RunFrame();
    scene.Canvas();
  }
  long long frames = 0, allocations = 0, worst = 0;
  for (auto _ : state) {
    const long long before = benchsupport::Allocations();
    scene.engine.RunFrame();
    benchmark::DoNotOptimize(scene.Canvas());
    const long long made = benchsupport::Allocations() - before;
    ++frames;
    allocations += made;
    worst = std::max(worst, made);
  }
  state.counters["allocs/frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  state.counters["allocs max"] = static_cast<double>(worst);
}
BENCHMARK(BM_SteadyStoreFrame)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
