/*
 * Turns collider settings and world scale into Bullet collision shapes, with a rough volume for
 * each. BuildShape empties the slot, takes the absolute world scale and hands over to the builder
 * for the collider's kind; the results, including any arrays a triangle mesh points into, stay in
 * the slot. ShapeStale tells whether a slot needs building again, and its test for meshes has to
 * agree with the choice BuildMesh makes between hull and triangles.
 */
#include "shapes.h"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cmath>

#include "bullet_math.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/game_object.h"

namespace engine::physics_internal {
namespace {

// Bullet misbehaves on zero or negative extents; the smallest shape is a tenth of a millimetre.
constexpr float kMinExtent = 1e-4f;
// Margins of hulls and triangle meshes grow the surface outwards; keep them small.
constexpr float kMeshMargin = 0.005f;

// Sign is ignored and NaN or infinity falls to the minimum, so the result is finite and at least
// kMinExtent.
float Extent(float v) { return std::isfinite(v) ? std::max(std::fabs(v), kMinExtent) : kMinExtent; }
Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float MaxOf(float a, float b) { return a > b ? a : b; }

std::unique_ptr<btCollisionShape> BuildBox(const BoxCollider& box, Vec3 scale, float& volume) {
  Vec3 s = Scale(Abs(box.Size()), scale);
  // btBoxShape takes half extents. Size (2,1,1) at scale (1,3,1) gives halves (1, 1.5, 0.5) and a
  // volume of 8 × 0.75 = 6.
  btVector3 half(Extent(s.x) * 0.5f, Extent(s.y) * 0.5f, Extent(s.z) * 0.5f);
  volume = 8.0f * half.x() * half.y() * half.z();
  return std::make_unique<btBoxShape>(half);
}

std::unique_ptr<btCollisionShape> BuildSphere(const SphereCollider& sphere, Vec3 scale, float& volume) {
  // A Bullet sphere cannot be stretched, so the largest axis scale sets the radius: 0.5 at scale
  // (1,2,1) becomes 1.
  float r = Extent(sphere.Radius() * MaxOf(scale.x, MaxOf(scale.y, scale.z)));
  volume = 4.18879f * r * r * r;
  return std::make_unique<btSphereShape>(r);
}

// Length scales along the capsule's axis and the radius by the larger of the other two scales.
// Radius 0.5 and height 2 along y at scale (1,2,3) give r = 1.5 and a scaled height of 4, which
// leaves a cylinder of 4 - 3 = 1 between the cap centres.
std::unique_ptr<btCollisionShape> BuildCapsule(const CapsuleCollider& capsule, Vec3 scale, float& volume) {
  int axis = static_cast<int>(capsule.Direction());
  float radiusScale = 0, lengthScale = scale[axis];
  for (int i = 0; i < 3; ++i)
    if (i != axis) radiusScale = MaxOf(radiusScale, scale[i]);
  float r = Extent(capsule.Radius() * radiusScale);
  // Height counts the caps; below two radii the capsule is a sphere.
  float cylinder = std::max(0.0f, std::fabs(capsule.Height()) * lengthScale - 2.0f * r);
  // Cylinder plus the two caps, which together make a sphere: πr²(h + 4r/3).
  volume = 3.14159f * r * r * (cylinder + 1.33333f * r);
  if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
  if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
  return std::make_unique<btCapsuleShape>(r, cylinder);
}

float BoxVolume(const btVector3& lo, const btVector3& hi) {
  btVector3 d = hi - lo;
  // A flat mesh would have no volume, so each side is floored: a 2 by 3 sheet counts as 2 × 3 ×
  // 0.0001.
  return std::max(d.x(), kMinExtent) * std::max(d.y(), kMinExtent) * std::max(d.z(), kMinExtent);
}

void BuildMesh(ColliderSlot& slot, const MeshCollider& mc, Vec3 scale, bool allowConcave) {
  const Mesh* mesh = mc.SharedMesh().get();
  const std::string& name = mc.Owner().Name();
  if (!mesh || mesh->Vertices().empty()) {
    Log::Warning("mesh collider on \"{}\": no mesh; it collides with nothing", name);
    // The slot keeps the null shape and zero volume BuildShape gave it.
    return;
  }
  const auto& vertices = mesh->Vertices();
  const auto& indices = mesh->Indices();
  slot.meshVertices.clear();
  for (const Vertex& v : vertices) {
    // Scale is baked into the vertices, so the shape itself needs no scaling but must be rebuilt
    // for a new scale.
    Vec3 p = Scale(v.position, scale);
    slot.meshVertices.insert(slot.meshVertices.end(), {p.x, p.y, p.z});
  }
  // Starts inside out, so the first vertex sets both corners.
  btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
  for (size_t i = 0; i < slot.meshVertices.size(); i += 3) {
    btVector3 p(slot.meshVertices[i], slot.meshVertices[i + 1], slot.meshVertices[i + 2]);
    lo.setMin(p);
    hi.setMax(p);
  }
  // The volume of the bounding box, used for hull and triangle mesh alike, not that of the mesh
  // itself.
  slot.volume = BoxVolume(lo, hi);
  bool concave = !mc.Convex();
  if (concave && indices.size() < 3) {
    Log::Warning("mesh collider on \"{}\": mesh \"{}\" has no triangles; using its convex hull", name, mesh->Name());
    concave = false;
  } else if (concave && !allowConcave) {
    Log::Warning("mesh collider on \"{}\": a triangle mesh cannot move freely; using its convex hull", name);
    concave = false;
  }
  if (!concave) {
    auto hull = std::make_unique<btConvexHullShape>(slot.meshVertices.data(),
                                                    static_cast<int>(vertices.size()), 3 * sizeof(btScalar));
    hull->optimizeConvexHull();
    hull->setMargin(kMeshMargin);
    slot.shape = std::move(hull);
    // The hull keeps its own copy of the points, so this buffer can go; the triangle path below
    // has to keep it.
    slot.meshVertices.clear();
    return;
  }
  // Drops an incomplete last triangle: 8 indices keep 6.
  slot.meshIndices.assign(indices.begin(), indices.begin() + static_cast<std::ptrdiff_t>(indices.size() / 3 * 3));
  btIndexedMesh part;
  part.m_numTriangles = static_cast<int>(slot.meshIndices.size() / 3);
  // Bullet stores these addresses rather than the data, so meshIndices and meshVertices must not
  // be resized or freed while the shape exists.
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(slot.meshIndices.data());
  part.m_triangleIndexStride = 3 * sizeof(int);
  part.m_numVertices = static_cast<int>(vertices.size());
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(slot.meshVertices.data());
  part.m_vertexStride = 3 * sizeof(btScalar);
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = PHY_FLOAT;
  slot.meshArray = std::make_unique<btTriangleIndexVertexArray>();
  slot.meshArray->addIndexedMesh(part, PHY_INTEGER);
  // The shape refers to meshArray without owning it, which is why the slot holds both.
  auto tri = std::make_unique<btBvhTriangleMeshShape>(slot.meshArray.get(), true);
  tri->setMargin(kMeshMargin);
  slot.shape = std::move(tri);
  slot.builtConcave = true;
}

}  // namespace

void BuildShape(ColliderSlot& slot, bool allowConcave) {
  // The shape goes first because a triangle mesh points into the array and buffers released after
  // it.
  slot.shape.reset();
  slot.meshArray.reset();
  slot.meshVertices.clear();
  slot.meshIndices.clear();
  slot.builtConcave = false;
  slot.volume = 0;
  Collider& c = *slot.collider;
  Vec3 scale = Abs(c.GetTransform().LossyScale());
  slot.builtScale = scale;
  // Cleared even if the build below yields no shape, so a mesh collider without a mesh does not
  // count as stale and repeat its warning.
  slot.shapeDirty = false;
  switch (c.GetKind()) {
    case Collider::Kind::Box: slot.shape = BuildBox(static_cast<BoxCollider&>(c), scale, slot.volume); break;
    case Collider::Kind::Sphere: slot.shape = BuildSphere(static_cast<SphereCollider&>(c), scale, slot.volume); break;
    case Collider::Kind::Capsule: slot.shape = BuildCapsule(static_cast<CapsuleCollider&>(c), scale, slot.volume); break;
    case Collider::Kind::Mesh: BuildMesh(slot, static_cast<MeshCollider&>(c), scale, allowConcave); break;
  }
}

// World scale is not compared here; BuildShape records the one it used in builtScale. Kinds other
// than Mesh are stale only when dirty or without a shape.
bool ShapeStale(const ColliderSlot& slot, bool allowConcave) {
  if (slot.shapeDirty) return true;
  if (slot.collider->GetKind() != Collider::Kind::Mesh) return !slot.shape;
  const auto& mc = static_cast<const MeshCollider&>(*slot.collider);
  const Mesh* mesh = mc.SharedMesh().get();
  // The same conditions under which BuildMesh makes triangles; if the two drifted apart, a mesh
  // could stay stale after every build. When allowConcave turns false for a slot built concave,
  // want is false and the slot is due for a hull.
  bool want = allowConcave && !mc.Convex() && mesh && !mesh->Vertices().empty() && mesh->Indices().size() >= 3;
  return slot.builtConcave != want;
}

// The floor keeps the result above zero for a slot without a shape, so shares worked out from it
// never divide by zero. It also lifts the smallest box, whose volume is about 1e-12.
float ShapeVolume(const ColliderSlot& slot) { return std::max(slot.volume, 1e-9f); }

}  // namespace engine::physics_internal
