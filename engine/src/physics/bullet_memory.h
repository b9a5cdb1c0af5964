#pragma once
// Bullet's heap memory. Bullet allocates whenever a body, shape or joint is made or joins the
// world (the object itself, its broadphase tree nodes, small arrays of constraint references) and
// frees it all again when it goes, so a ragdoll switched on at each knock-down cost about 130
// mallocs. Blocks up to a few kilobytes are instead kept on free lists by size once freed and
// handed out again, so switching bodies off and on reuses the same memory; bigger blocks go to
// malloc as before. Only memory changes: Bullet builds and steps exactly the same objects.
//
// The world's own slots use the same pool (BulletAllocated below).

#include <cstddef>
#include <new>

namespace engine::physics_internal {

/// Sends Bullet's allocations to the pool. Runs once, before any Bullet object exists (the
/// physics library installs it while the program starts).
void InstallBulletMemory();

/// Free blocks wanted in the pool, counted by size class.
class BlockReserve {
 public:
  static constexpr std::size_t kGranule = 16;
  static constexpr std::size_t kLargest = 4096;  // blocks above this go to malloc
  static constexpr int kClasses = static_cast<int>(kLargest / kGranule);

  /// `count` more blocks of `bytes` each.
  void Add(std::size_t bytes, int count);
  /// Tops up every size class to at least the free blocks asked for (already free ones count).
  void Apply() const;

 private:
  int counts_[kClasses] = {};
};

/// Pool statistics: blocks taken from malloc (pooled ones and those too big for the pool), and
/// requests served from a free list.
struct BulletMemoryCounts {
  long long fromSystem = 0;
  long long reused = 0;
};
BulletMemoryCounts CountBulletMemory();

void* AllocateBlock(std::size_t bytes);
void FreeBlock(void* block);

/// Base for engine-side objects that live and die with Bullet's (the world's slots).
struct BulletAllocated {
  static void* operator new(std::size_t bytes) { return AllocateBlock(bytes); }
  static void operator delete(void* block) noexcept { FreeBlock(block); }
};

/// Standard allocator over the pool, for the slots' small vectors.
template <typename T>
struct BlockAllocator {
  using value_type = T;
  BlockAllocator() = default;
  template <typename U>
  BlockAllocator(const BlockAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(AllocateBlock(n * sizeof(T))); }
  void deallocate(T* p, std::size_t) noexcept { FreeBlock(p); }
  template <typename U>
  bool operator==(const BlockAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace engine::physics_internal
