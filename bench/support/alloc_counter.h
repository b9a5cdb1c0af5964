#pragma once
// Counts the heap allocations of the whole program: every call of malloc, calloc, realloc and the
// aligned allocators, from our code, the standard library (operator new ends in malloc) and the
// third-party libraries alike (Bullet allocates through malloc). A benchmark that reads the count
// adds bench/support/alloc_counter.cpp to its sources, which replaces those functions.
// Under the address sanitizer, which owns malloc, only operator new is counted.

namespace benchsupport {
long long Allocations();
/// True when every allocator is counted (false under the address sanitizer).
bool CountsEveryAllocator();

/// Where the counted allocations come from, for finding the ones a benchmark reports. Runs only when
/// the environment holds RACE_ALLOC_SITES (otherwise both calls do nothing): a benchmark arms the
/// recorder around each frame it counts, and every allocation made while armed keeps its call
/// stack (the first 4,096). DisarmSites(false) drops those of the frame just armed (one the
/// benchmark leaves out of its count). At exit the distinct stacks are printed to stderr, most
/// frequent first, each frame as "module +offset"; bench/support/alloc_sites.py names them.
/// Not available under the address sanitizer.
void ArmSites();
void DisarmSites(bool keep);
}  // namespace benchsupport
