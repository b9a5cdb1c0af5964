#pragma once
// GPU objects whose CPU owner died, waiting for the renderer to delete them on its thread with its
// context current. Without a renderer they are never created, so the queue stays empty.

#include <cstdint>
#include <vector>

namespace engine {

struct GpuReleaseQueue {
  std::vector<uint32_t> buffers, vertexArrays, textures;
  static GpuReleaseQueue& Get();
};

uint32_t NextRenderId();
/// Bumped when a renderer (and its context) goes away: GPU names of an older generation are stale.
uint32_t& GpuGeneration();

}  // namespace engine
