#pragma once
// The CPU half of drawing one camera's view: culling, sorting and batching, with no GL in sight
// so that it can be measured and tested alone.
//
// Opaque draws are sorted by render queue, shader, material and mesh, and runs of equal
// (mesh, material, texture) become one instanced batch. Materials that differ only in their main
// colour (Material::BatchKey) count as equal: the colour goes into each instance's tint. Transparent draws (blended materials,
// sprites, particles) are sorted by queue, sorting order, then back to front by view depth;
// neighbours that share mesh and material still merge, which keeps the order intact.
// All buffers keep their capacity, so a steady scene allocates nothing here.

#include <cstdint>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/texture.h"

namespace engine {

/// Per-instance data as the vertex shader reads it: the model matrix (column-major) and a tint.
struct InstanceData {
  float model[16];
  float color[4];
};

struct ParticleVertex {
  Vec3 position;
  Vec2 uv;
  Color color;
};

struct Batch {
  const Mesh* mesh = nullptr;          // null for a particle draw
  /// The first instance's material; with colorPerInstance its "_Color" is in every instance's
  /// tint and must not be applied again.
  const Material* material = nullptr;
  const Texture* texture = nullptr;    // the sprite, for sprite batches
  uint32_t first = 0;                  // first instance, or first particle vertex
  uint32_t count = 0;                  // instances, or particle vertices
  bool transparent = false;
  bool twoSided = false;
  bool colorPerInstance = false;
  uint32_t materialKey = 0;            // Material::BatchKey of the batch's materials
};

struct DrawListStats {
  int visible = 0, culled = 0, instances = 0, particles = 0;
};

class DrawList {
 public:
  DrawList();
  /// Gathers what `camera` sees from the render world.
  void Build(const Camera& camera, float aspect);

  const std::vector<Batch>& Batches() const { return batches_; }
  const std::vector<InstanceData>& Instances() const { return instances_; }
  const std::vector<ParticleVertex>& ParticleVertices() const { return particleVertices_; }
  const DrawListStats& Stats() const { return stats_; }
  const Mat4& View() const { return view_; }
  const Mat4& Projection() const { return projection_; }

 private:
  struct Item {
    int queue;
    int order;
    float depth;
    uint32_t shader, materialId, meshId, textureId;
    const Mesh* mesh;
    const Material* material;
    const Texture* texture;
    const ParticleSystem* particles;
    uint32_t instance;  // index into scratch_
    bool twoSided;
  };

  bool Visible(Vec3 centre, float radius) const;
  void AddMeshes(uint32_t mask);
  void AddSprites(uint32_t mask);
  void AddParticles(uint32_t mask, const Camera& camera);
  void Emit(std::vector<Item>& items, bool transparent);
  void EmitParticles(const Item& item);

  Mat4 view_, projection_, viewProjection_;
  float planes_[6][4] = {};
  Vec3 cameraRight_, cameraUp_;
  std::vector<Item> opaque_, transparent_;
  std::vector<InstanceData> scratch_, instances_;
  std::vector<ParticleVertex> particleVertices_;
  std::vector<Batch> batches_;
  DrawListStats stats_;
};

}  // namespace engine
