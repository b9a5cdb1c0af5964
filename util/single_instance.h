#pragma once
// The managers' rule for their static `Instance`: the first live copy claims it; a second copy
// that wakes while it lives destroys its own scene object. A copy whose object is being destroyed
// (at the end of this frame) no longer counts, so a manager of a newly loaded scene takes over
// from the one that is going.

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace ToolScripts {

/// Claims `instance` for `self` (from Awake). False when another live copy holds it: `self`'s
/// object is then destroyed and `self` should do nothing more.
template <typename T>
bool ClaimSingleInstance(engine::Ref<T>& instance, T& self) {
  T* current = instance.Get();
  if (current && current != &self && !current->Owner().IsDestroyPending()) {
    self.GetScene().Destroy(self.Owner());
    return false;
  }
  instance = &self;
  return true;
}

/// Lets go of `instance` if `self` holds it (from OnDestroy).
template <typename T>
void ReleaseSingleInstance(engine::Ref<T>& instance, const T& self) {
  if (instance.Get() == &self) instance.Reset();
}

}  // namespace ToolScripts
