#pragma once
// A collider made from a mesh: its convex hull, or (for static and kinematic use) the triangle
// mesh itself. A triangle mesh on a dynamic body falls back to the hull, with a warning, since
// moving concave meshes are not simulated. A missing or empty mesh collides with nothing.

#include <memory>

#include "engine/physics/collider.h"
#include "engine/render/mesh.h"

namespace engine {

class MeshCollider final : public Collider {
 public:
  MeshCollider() : Collider(Kind::Mesh) {}
  MeshCollider(const MeshCollider&) = default;

  const std::shared_ptr<const Mesh>& SharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<const Mesh> mesh);
  bool Convex() const { return convex_; }
  void SetConvex(bool convex);

 private:
  std::shared_ptr<const Mesh> mesh_;
  bool convex_ = false;
};

}  // namespace engine
