// One write-through set on disk. Goal: median <= 50 us per SetInt (WAL, synchronous=NORMAL).
// The file lives under $RACE_BENCH_DIR, else /var/tmp, which is on disk rather than in memory.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/store/key_value_store.h"

namespace {

class BenchDir {
 public:
  BenchDir() {
    const char* root = std::getenv("RACE_BENCH_DIR");
    std::string pattern = std::string(root && *root ? root : "/var/tmp") + "/store-bench-XXXXXX";
    path_ = mkdtemp(pattern.data());
  }
  ~BenchDir() { std::filesystem::remove_all(path_); }
  std::string File() const { return (path_ / "prefs.sqlite").string(); }

 private:
  std::filesystem::path path_;
};

// Times each call on its own so that the median (the goal) and a tail figure can be reported
// next to the mean that the library gives.
template <typename Call>
void TimeEachCall(benchmark::State& state, Call call) {
  std::vector<double> micros;
  micros.reserve(1 << 20);
  int i = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    call(i++);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(micros.begin(), micros.end());
  if (micros.empty()) return;
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}

void BM_SetIntOnDisk(benchmark::State& state) {
  BenchDir dir;
  auto store = engine::KeyValueStore::Open(dir.File());
  for (int k = 0; k < 40; ++k) store->SetInt("Key" + std::to_string(k), k);  // a store of realistic size
  TimeEachCall(state, [&](int i) { store->SetInt("GoldCount", i); });
}
BENCHMARK(BM_SetIntOnDisk)->Unit(benchmark::kMicrosecond);

void BM_SetStringOnDisk(benchmark::State& state) {
  BenchDir dir;
  auto store = engine::KeyValueStore::Open(dir.File());
  std::vector<std::string> texts{"-1"};  // the completed-levels list as it grows
  for (int level = 0; level < 100; ++level) texts.push_back(texts.back() + "," + std::to_string(level));
  TimeEachCall(state, [&](int i) { store->SetString("CompletedLevels", texts[static_cast<size_t>(i) % texts.size()]); });
}
BENCHMARK(BM_SetStringOnDisk)->Unit(benchmark::kMicrosecond);

void BM_GetInt(benchmark::State& state) {
  BenchDir dir;
  auto store = engine::KeyValueStore::Open(dir.File());
  for (int k = 0; k < 40; ++k) store->SetInt("Key" + std::to_string(k), k);
  for (auto _ : state) benchmark::DoNotOptimize(store->GetInt("Key17", 0));
}
BENCHMARK(BM_GetInt);

}  // namespace
