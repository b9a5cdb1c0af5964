#pragma once
// Conversions between the engine's value types and Bullet's. Both use the same numeric forms for
// vectors, quaternions and cross products, so the conversions are plain copies.

#include <LinearMath/btTransform.h>

#include <cmath>

#include "engine/core/math.h"
#include "engine/scene/transform.h"

namespace engine::physics_internal {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

/// The object's world pose without scale (Bullet transforms are rigid).
inline btTransform PoseOf(const Transform& t) {
  Quat r = t.Rotation().Normalized();
  return btTransform(ToBt(r), ToBt(t.Position()));
}

/// Bullet's broadphase group of an object layer (its mask is the layer's row of the matrix).
inline int LayerGroup(int layer) { return static_cast<int>(1u << (layer & 31)); }

inline Vec3 Abs3(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
inline bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace engine::physics_internal
