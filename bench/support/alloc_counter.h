#pragma once
// Counts heap allocations of the whole program. A benchmark that reads the count adds
// bench/support/alloc_counter.cpp to its sources (it replaces the global operator new).

namespace benchsupport {
long long Allocations();
}  // namespace benchsupport
