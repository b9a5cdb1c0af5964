// What the online services cost the main thread. Goals:
//   BM_StatisticReport: median <= 20 us for one SavePlayerData while logged in (the request is
//     built and handed to the worker; the network work is off the frame).
//   BM_IdleDelivery: the HTTP client's per-frame delivery with nothing finished allocates nothing
//     (allocs_per_frame = 0) and costs well under 1 us.
// The backend is the reference stand-in on 127.0.0.1.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/app/engine.h"
#include "engine/core/log.h"
#include "engine/net/http_client.h"
#include "engine/store/key_value_store.h"
#include "online/backend_manager.h"
#include "support/alloc_counter.h"
#include "support/reference_backend.h"

namespace {

using namespace std::chrono_literals;

void BM_StatisticReport(benchmark::State& state) {
  engine::Log::SetFilter(engine::LogLevel::Warning);  // as the game runs
  engine::Prefs::Install(engine::KeyValueStore::Open(std::string(engine::KeyValueStore::kInMemory)));
  testsupport::ReferenceBackend::Options options;
  options.serverKey = "bench-key";
  testsupport::ReferenceBackend backend(options);
  if (!backend.Start()) {
    state.SkipWithError("no port for the backend");
    return;
  }
  engine::Engine engine;
  engine::HttpClient& http = engine.AddSystem(std::make_unique<engine::HttpClient>());
  OnlineSettings settings;
  settings.address = backend.Address();
  settings.serverKey = options.serverKey;
  settings.titleId = "BENCH";
  BackendManager& manager = engine.GetScene().CreateObject("BackendManager").AddComponent<BackendManager>();
  manager.SetSettings(settings);
  for (int i = 0; i < 600 && !manager.IsLoggedIn(); ++i) {
    engine.RunFrame();
    http.WaitForCompletion(10ms);
  }
  if (!manager.IsLoggedIn()) {
    state.SkipWithError("the login did not succeed");
    return;
  }

  std::vector<double> micros;
  int level = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    manager.SavePlayerData("Level", ++level);
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    micros.push_back(us);
    state.SetIterationTime(us / 1e6);
    // The answer, outside the timed part: one report in flight at a time, as in a game.
    http.WaitForCompletion(1s);
    http.DeliverCompleted();
  }
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  engine.GetScene().Clear();
}
BENCHMARK(BM_StatisticReport)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_IdleDelivery(benchmark::State& state) {
  testsupport::ReferenceBackend backend;
  backend.Start();
  engine::HttpClient http;
  engine::HttpRequest warm;  // starts the worker, as the game's login does
  warm.url = backend.Address() + "/healthcheck";
  http.Send(warm, [](const engine::HttpResponse&) {});
  http.WaitForCompletion(2s);
  http.DeliverCompleted();
  long long before = benchsupport::Allocations();
  int64_t frames = 0;
  for (auto _ : state) {
    http.BeginFrame();
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(benchsupport::Allocations() - before) / static_cast<double>(std::max<int64_t>(frames, 1));
}
BENCHMARK(BM_IdleDelivery);

}  // namespace
