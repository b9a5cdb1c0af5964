#pragma once
// Holds two bodies (or a body and the world) in the relative pose they had when it was built.

#include "engine/physics/joint.h"

namespace engine {

class FixedJoint final : public Joint {
 public:
  FixedJoint() : Joint(Kind::Fixed, {1, 0, 0}) {}
  FixedJoint(const FixedJoint&) = default;
};

}  // namespace engine
