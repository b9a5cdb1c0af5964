#pragma once
// Whether races show the ghost of the player's best run on their level: a stored choice of the
// player's, on unless turned off (the settings panel's toggle, `race --ghost off`).

#include "core/persisted_keys.h"

namespace replay {

class GhostSettings {
 public:
  static constexpr persisted::IntKey kGhostOn{"GhostOn", 1};

  static bool Enabled() { return kGhostOn.Read() != 0; }
  static void SetEnabled(bool on) { kGhostOn.Write(on ? 1 : 0); }
};

}  // namespace replay
