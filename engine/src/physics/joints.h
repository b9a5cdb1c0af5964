#pragma once
// Building Bullet constraints for the joint components.

#include "world_impl.h"

namespace engine::physics_internal {

/// A constraint tying `a` to `b` (or to the world when `b` is null) as `joint` describes, or null
/// when the joint cannot be built. The connected side's frame rotation is taken once, from the
/// poses at the first build, and kept in `slot`, so rebuilding keeps the rest pose.
std::unique_ptr<btTypedConstraint> MakeConstraint(Joint& joint, JointSlot& slot, BodySlot& a, BodySlot* b);

}  // namespace engine::physics_internal
