#pragma once
// Draws a mesh with a material at its object's transform while enabled and active.
//
// The shared material is the one handed in and possibly used by many renderers. GetMaterial()
// gives this renderer its own copy on first call (later changes touch only this renderer), as
// when one pooled particle is tinted; SetSharedMaterial drops that copy again.

#include <memory>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/component.h"

namespace engine {

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material);
  /// A copy of a renderer with its own material instance gets its own instance too.
  MeshRenderer(const MeshRenderer& other);
  ~MeshRenderer() override;

  const std::shared_ptr<Mesh>& GetMesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }

  const std::shared_ptr<Material>& SharedMaterial() const { return material_; }
  void SetSharedMaterial(std::shared_ptr<Material> material);
  /// This renderer's own material, copied from the shared one on first use.
  const std::shared_ptr<Material>& GetMaterial();
  bool HasInstanceMaterial() const { return instanced_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderWorld;
  std::shared_ptr<Mesh> mesh_;
  std::shared_ptr<Material> material_;
  bool instanced_ = false;
  int worldIndex_ = -1;
};

}  // namespace engine
