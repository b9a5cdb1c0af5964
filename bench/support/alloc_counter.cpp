/*
 * Puts a counter in front of the program's allocation functions: the malloc family, or operator
 * new under the address sanitizer. Each replaced function calls Count and then hands the request
 * to the real allocator. While the recorder is armed, Count also has RecordSite store the call
 * stack in a fixed array. ArmSites notes how full that array is, so that DisarmSites can rewind
 * it, and the first arming registers PrintSites to group and print the stacks at exit.
 */
#include "support/alloc_counter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#if !defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <execinfo.h>
#endif

namespace {
// Counts calls, not live blocks: freeing leaves it alone, so the difference of two readings is the
// number of allocating calls between them.
std::atomic<long long> g_allocations{0};
std::atomic<bool> g_armed{false};
void RecordSite();
void Count() {
  // Relaxed order is enough because no other data is published through the counter.
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (g_armed.load(std::memory_order_relaxed)) RecordSite();
}
}  // namespace

long long benchsupport::Allocations() { return g_allocations.load(std::memory_order_relaxed); }

#if defined(__SANITIZE_ADDRESS__)

namespace {
void RecordSite() {}
}  // namespace
void benchsupport::ArmSites() {}
void benchsupport::DisarmSites(bool) {}

#else

namespace {
constexpr int kDepth = 28;
constexpr int kSites = 4096;
// Only the first `depth` frames are valid. After a rewind the rest may still hold an older stack,
// so comparisons must stop at `depth`.
struct Site {
  std::array<void*, kDepth> frames{};
  int depth = 0;
};
// Static storage: recording must not allocate.
Site g_sites[kSites];
// Next free index in g_sites. It can pass kSites for a moment, so readers clamp it.
std::atomic<int> g_recorded{0};
int g_armedAt = 0;
// Per thread, so one thread taking its stack does not stop another from recording.
thread_local bool t_inside = false;

void RecordSite() {
  // An allocation made by backtrace itself comes back here through Count; without this test it
  // would recurse.
  if (t_inside) return;
  int i = g_recorded.fetch_add(1, std::memory_order_relaxed);
  if (i >= kSites) {
    // Pulled back to the limit so that a long armed run cannot keep raising the int until it
    // overflows.
    g_recorded.store(kSites, std::memory_order_relaxed);
    return;
  }
  t_inside = true;
  g_sites[i].depth = backtrace(g_sites[i].frames.data(), kDepth);
  t_inside = false;
}

bool SitesWanted() {
  static const bool wanted = std::getenv("RACE_ALLOC_SITES") != nullptr;
  return wanted;
}

void PrintSites() {
  // Disarmed first, because printing may allocate and a new record would change the array while it
  // is sorted and read.
  g_armed = false;
  int n = std::min(g_recorded.load(), kSites);
  auto same = [](const Site& a, const Site& b) {
    return a.depth == b.depth && std::equal(a.frames.begin(), a.frames.begin() + a.depth, b.frames.begin());
  };
  auto less = [](const Site& a, const Site& b) {
    return std::lexicographical_compare(a.frames.begin(), a.frames.begin() + a.depth, b.frames.begin(),
                                        b.frames.begin() + b.depth);
  };
  // Sorting brings equal stacks together, so one pass finds the groups: A A A B B gives {3, 0} and
  // {2, 3}, each a count and the index of its first stack.
  std::sort(g_sites, g_sites + n, less);
  // Distinct stacks with their counts, most frequent first.
  static std::array<std::pair<int, int>, kSites> groups;  // (count, first index)
  int distinct = 0;
  for (int i = 0; i < n;) {
    int j = i + 1;
    while (j < n && same(g_sites[i], g_sites[j])) ++j;
    groups[static_cast<size_t>(distinct++)] = {j - i, i};
    i = j;
  }
  std::sort(groups.begin(), groups.begin() + distinct, [](auto a, auto b) { return a.first > b.first; });
  std::fprintf(stderr, "allocation sites: %d allocations, %d distinct stacks\n", n, distinct);
  for (int g = 0; g < distinct; ++g) {
    const Site& site = g_sites[groups[static_cast<size_t>(g)].second];
    std::fprintf(stderr, "site %d: %d allocations\n", g, groups[static_cast<size_t>(g)].first);
    // Starts at 1 because frame 0 is the recorder's own call of backtrace.
    for (int f = 1; f < site.depth; ++f) {
      Dl_info info{};
      if (dladdr(site.frames[static_cast<size_t>(f)], &info) && info.dli_fname) {
        // Return addresses point after the call; one byte back names the call's own line.
        auto offset = reinterpret_cast<char*>(site.frames[static_cast<size_t>(f)]) - static_cast<char*>(info.dli_fbase) - 1;
        std::fprintf(stderr, "  %s +0x%tx\n", info.dli_fname, offset);
      } else {
        std::fprintf(stderr, "  ? %p\n", site.frames[static_cast<size_t>(f)]);
      }
    }
  }
}
}  // namespace

void benchsupport::ArmSites() {
  if (!SitesWanted()) return;
  // A static initialiser runs once, so the exit handler is registered a single time however many
  // frames are armed.
  static const bool ready = [] {
    // backtrace loads its unwinder on first use: do that outside the record, and leave what it
    // allocates out of the count, so that a run with sites counts what a run without them does.
    long long before = g_allocations.load();
    void* frames[2];
    backtrace(frames, 2);
    std::atexit(PrintSites);
    // With 100 counted before and 103 after the warm-up, 3 is subtracted and the count is 100
    // again.
    g_allocations.fetch_sub(g_allocations.load() - before);
    return true;
  }();
  (void)ready;
  g_armedAt = std::min(g_recorded.load(), kSites);
  g_armed = true;
}

// With `keep` false the fill level returns to where ArmSites found it: armed at 40 and grown to
// 45, it goes back to 40 and the next records overwrite those five.
void benchsupport::DisarmSites(bool keep) {
  if (!SitesWanted()) return;
  g_armed = false;
  if (!keep) g_recorded.store(g_armedAt);
}

#endif

#if defined(__SANITIZE_ADDRESS__)

bool benchsupport::CountsEveryAllocator() { return false; }

// The sanitizer's malloc must stay in place; count what goes through operator new.
#include <cstdlib>
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  Count();
  // malloc(0) may return null, which would be mistaken for exhausted memory, so at least one byte
  // is requested.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Counted once, by the operator new it forwards to.
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

#else

bool benchsupport::CountsEveryAllocator() { return true; }

// glibc's own entry points; the definitions below take the public names for every library of the
// process, so nothing is allocated past the count.
extern "C" {
void* __libc_malloc(std::size_t size) noexcept;
void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
void* __libc_realloc(void* p, std::size_t size) noexcept;
void* __libc_memalign(std::size_t alignment, std::size_t size) noexcept;
void __libc_free(void* p) noexcept;

void* malloc(std::size_t size) noexcept {
  Count();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  Count();
  return __libc_calloc(count, size);
}
// Counts one allocation per call, even when the block is resized in place.
void* realloc(void* p, std::size_t size) noexcept {
  Count();
  return __libc_realloc(p, size);
}
void free(void* p) noexcept { __libc_free(p); }
void* memalign(std::size_t alignment, std::size_t size) noexcept {
  Count();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  Count();
  // Calls glibc directly; going through the memalign above would count the request twice.
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
  Count();
  void* p = __libc_memalign(alignment, size);
  // Failure is told by the return value, and `*out` is left untouched.
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
}

#endif
