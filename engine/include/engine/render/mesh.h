#pragma once
// Triangle mesh data on the CPU. Renderers share meshes through shared_ptr; the GPU copy is made
// by the renderer on first use and again after each SetData.
// Winding: seen from the front (against the normal), a triangle's corners run clockwise.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct Vertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

class Mesh {
 public:
  Mesh(std::string name, std::vector<Vertex> vertices, std::vector<uint32_t> indices);
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  const std::string& Name() const { return name_; }
  const std::vector<Vertex>& Vertices() const { return vertices_; }
  const std::vector<uint32_t>& Indices() const { return indices_; }
  /// Replaces the data. Indices past the end of the vertices are dropped with a warning.
  void SetData(std::vector<Vertex> vertices, std::vector<uint32_t> indices);

  Vec3 BoundsMin() const { return min_; }
  Vec3 BoundsMax() const { return max_; }
  Vec3 BoundsCenter() const { return (min_ + max_) * 0.5f; }
  /// Radius of the sphere about BoundsCenter that holds every vertex.
  float BoundsRadius() const { return radius_; }

  /// Unique per mesh for the life of the process (sorting and batching key).
  uint32_t Id() const { return id_; }
  /// Bumped by SetData.
  uint32_t Version() const { return version_; }

  /// The renderer's GPU objects for this mesh (opaque to everyone else).
  struct GpuSlot {
    uint32_t vao = 0, vbo = 0, ibo = 0, version = 0, generation = 0;
  };
  GpuSlot& Gpu() const { return gpu_; }

 private:
  void ComputeBounds();

  std::string name_;
  std::vector<Vertex> vertices_;
  std::vector<uint32_t> indices_;
  Vec3 min_, max_;
  float radius_ = 0;
  uint32_t id_;
  uint32_t version_ = 1;
  mutable GpuSlot gpu_;
};

}  // namespace engine
