#include "bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_POISON_FREE_BLOCKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_POISON_FREE_BLOCKS 1
#endif
#ifdef ENGINE_POISON_FREE_BLOCKS
#include <sanitizer/asan_interface.h>
#endif

namespace engine::physics_internal {
namespace {

// Every block starts with a header of 16 bytes (so the block stays 16-aligned): where malloc's
// memory starts, then a tag with the size class (-1: not pooled) in its upper half.
constexpr std::size_t kHeader = 16;
constexpr uint32_t kMagic = 0xB10C5EEDu;

struct Header {
  void* raw;
  uint64_t tag;
};
static_assert(sizeof(Header) == kHeader);

uint64_t Tag(int sizeClass) { return (static_cast<uint64_t>(static_cast<uint32_t>(sizeClass)) << 32) | kMagic; }

struct FreeNode {
  FreeNode* next;
};

struct Pool {
  std::mutex mutex;
  FreeNode* free[BlockReserve::kClasses] = {};
  int freeCount[BlockReserve::kClasses] = {};
  BulletMemoryCounts counts;
};

// Never destroyed: Bullet's own static objects free their arrays after the program's statics go.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

int ClassOf(std::size_t bytes) {
  return bytes == 0 ? 0 : static_cast<int>((bytes - 1) / BlockReserve::kGranule);
}
std::size_t ClassBytes(int sizeClass) { return (static_cast<std::size_t>(sizeClass) + 1) * BlockReserve::kGranule; }

void Poison(void* p, std::size_t bytes) {
#ifdef ENGINE_POISON_FREE_BLOCKS
  ASAN_POISON_MEMORY_REGION(p, bytes);
#else
  (void)p, (void)bytes;
#endif
}
void Unpoison(void* p, std::size_t bytes) {
#ifdef ENGINE_POISON_FREE_BLOCKS
  ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#else
  (void)p, (void)bytes;
#endif
}

// A fresh pooled block of the class from malloc; the caller holds the lock.
void* NewBlock(Pool& pool, int sizeClass) {
  void* raw = std::aligned_alloc(kHeader, kHeader + ClassBytes(sizeClass));
  if (!raw) throw std::bad_alloc();
  auto* header = static_cast<Header*>(raw);
  header->raw = raw;
  header->tag = Tag(sizeClass);
  ++pool.counts.fromSystem;
  return static_cast<char*>(raw) + kHeader;
}

// A free block keeps the link to the next one in its first word, which stays unpoisoned: the
// leak checker follows no pointer stored in poisoned memory and would report the list as leaked.
void PushFree(Pool& pool, int sizeClass, void* block) {
  auto* node = static_cast<FreeNode*>(block);
  node->next = pool.free[sizeClass];
  pool.free[sizeClass] = node;
  ++pool.freeCount[sizeClass];
  Poison(node + 1, ClassBytes(sizeClass) - sizeof(FreeNode));
}

void* AlignedAllocate(std::size_t bytes, int alignment) {
  if (alignment <= static_cast<int>(kHeader) && bytes <= BlockReserve::kLargest) return AllocateBlock(bytes);
  // Larger or more strictly aligned: malloc's own, with the same header in front.
  std::size_t align = alignment > static_cast<int>(kHeader) ? static_cast<std::size_t>(alignment) : kHeader;
  void* raw = std::malloc(bytes + align + kHeader);
  if (!raw) throw std::bad_alloc();
  {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    ++pool.counts.fromSystem;
  }
  auto start = reinterpret_cast<uintptr_t>(raw) + kHeader;
  start = (start + align - 1) & ~(static_cast<uintptr_t>(align) - 1);
  auto* header = reinterpret_cast<Header*>(start - kHeader);
  header->raw = raw;
  header->tag = Tag(-1);
  return reinterpret_cast<void*>(start);
}

}  // namespace

void* AllocateBlock(std::size_t bytes) {
  if (bytes > BlockReserve::kLargest) return AlignedAllocate(bytes, static_cast<int>(kHeader));
  int sizeClass = ClassOf(bytes);
  Pool& pool = ThePool();
  std::lock_guard lock(pool.mutex);
  FreeNode* node = pool.free[sizeClass];
  if (!node) return NewBlock(pool, sizeClass);
  Unpoison(node + 1, ClassBytes(sizeClass) - sizeof(FreeNode));
  pool.free[sizeClass] = node->next;
  --pool.freeCount[sizeClass];
  ++pool.counts.reused;
  return node;
}

void FreeBlock(void* block) {
  if (!block) return;
  auto* header = reinterpret_cast<Header*>(static_cast<char*>(block) - kHeader);
  if (static_cast<uint32_t>(header->tag) != kMagic) {
    // Made by Bullet's default allocator before the pool was installed: it keeps malloc's
    // pointer just in front of the block.
    std::free(static_cast<void**>(block)[-1]);
    return;
  }
  auto sizeClass = static_cast<int32_t>(header->tag >> 32);
  if (sizeClass < 0) {
    std::free(header->raw);
    return;
  }
  Pool& pool = ThePool();
  std::lock_guard lock(pool.mutex);
  PushFree(pool, sizeClass, block);
}

void InstallBulletMemory() {
  static const bool installed = [] {
    btAlignedAllocSetCustomAligned(AlignedAllocate, FreeBlock);
    return true;
  }();
  (void)installed;
}

void BlockReserve::Add(std::size_t bytes, int count) {
  if (bytes <= kLargest && count > 0) counts_[ClassOf(bytes)] += count;
}

void BlockReserve::Apply() const {
  Pool& pool = ThePool();
  std::lock_guard lock(pool.mutex);
  for (int c = 0; c < kClasses; ++c)
    while (pool.freeCount[c] < counts_[c]) PushFree(pool, c, NewBlock(pool, c));
}

BulletMemoryCounts CountBulletMemory() {
  Pool& pool = ThePool();
  std::lock_guard lock(pool.mutex);
  return pool.counts;
}

namespace {
// Installed while the program starts, before anything can make a Bullet object.
[[maybe_unused]] const bool kInstalledAtStart = (InstallBulletMemory(), true);
}  // namespace

}  // namespace engine::physics_internal
