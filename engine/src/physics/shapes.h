#pragma once
// Building Bullet shapes from collider settings.

#include "world_impl.h"

namespace engine::physics_internal {

/// (Re)builds the collider's shape for its current settings and world scale. A triangle mesh is
/// built only when `allowConcave`; otherwise a mesh collider gets its convex hull. Leaves the
/// shape empty (null) when the collider has nothing to collide with.
void BuildShape(ColliderSlot& slot, bool allowConcave);

/// Whether the built shape no longer matches the collider (settings, or the concave choice).
bool ShapeStale(const ColliderSlot& slot, bool allowConcave);

/// Rough volume of the built shape, for sharing a body's mass among its colliders.
float ShapeVolume(const ColliderSlot& slot);

}  // namespace engine::physics_internal
