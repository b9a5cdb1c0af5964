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
}  // namespace benchsupport
