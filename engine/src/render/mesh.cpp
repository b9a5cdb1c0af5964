/*
 * Holds a mesh's triangles and bounds on the CPU, along with the id counter, context generation
 * and release queue that GPU cleanup relies on. SetData filters the indices, refits the bounds and
 * raises the version. The destructor deletes no GPU objects itself but queues their names.
 */
#include "engine/render/mesh.h"

#include <algorithm>

#include "engine/core/log.h"
#include "render/gpu_release.h"

namespace engine {

uint32_t NextRenderId() {
  static uint32_t next = 0;
  // The first id is 1, as the increment comes before the read.
  return ++next;
}

uint32_t& GpuGeneration() {
  static uint32_t generation = 1;
  return generation;
}

GpuReleaseQueue& GpuReleaseQueue::Get() {
  static GpuReleaseQueue queue;
  return queue;
}

Mesh::Mesh(std::string name, std::vector<Vertex> vertices, std::vector<uint32_t> indices)
    : name_(std::move(name)), id_(NextRenderId()) {
  SetData(std::move(vertices), std::move(indices));
  // SetData has already raised the version; a new mesh starts at 1 all the same.
  version_ = 1;
}

Mesh::~Mesh() {
  // Names from an earlier context could match unrelated objects in the current one, so they must
  // not be queued.
  if (gpu_.generation != GpuGeneration()) return;
  auto& q = GpuReleaseQueue::Get();
  if (gpu_.vao) q.vertexArrays.push_back(gpu_.vao);
  if (gpu_.vbo) q.buffers.push_back(gpu_.vbo);
  if (gpu_.ibo) q.buffers.push_back(gpu_.ibo);
}

void Mesh::SetData(std::vector<Vertex> vertices, std::vector<uint32_t> indices) {
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  size_t before = indices_.size();
  // Whole triangles only, and only those whose corners exist.
  std::vector<uint32_t> kept;
  kept.reserve(indices_.size());
  // The bound stops before a partial triangle: of 7 indices, two triangles are checked and the
  // seventh is dropped.
  for (size_t i = 0; i + 2 < indices_.size(); i += 3) {
    if (indices_[i] < vertices_.size() && indices_[i + 1] < vertices_.size() && indices_[i + 2] < vertices_.size()) {
      kept.insert(kept.end(), {indices_[i], indices_[i + 1], indices_[i + 2]});
    }
  }
  if (kept.size() != before) {
    Log::Warning("Mesh \"{}\": {} of {} indices dropped (out of range or not whole triangles)", name_,
                 before - kept.size(), before);
  }
  indices_ = std::move(kept);
  ComputeBounds();
  ++version_;
}

void Mesh::ComputeBounds() {
  if (vertices_.empty()) {
    min_ = max_ = {};
    radius_ = 0;
    return;
  }
  min_ = max_ = vertices_[0].position;
  for (const Vertex& v : vertices_) {
    min_ = {std::min(min_.x, v.position.x), std::min(min_.y, v.position.y), std::min(min_.z, v.position.z)};
    max_ = {std::max(max_.x, v.position.x), std::max(max_.y, v.position.y), std::max(max_.z, v.position.z)};
  }
  Vec3 c = BoundsCenter();
  // The radius runs from the centre to the farthest vertex, about 0.87 for a unit cube. Vertices
  // that no triangle uses count too.
  radius_ = 0;
  for (const Vertex& v : vertices_) radius_ = std::max(radius_, Distance(c, v.position));
}

}  // namespace engine
