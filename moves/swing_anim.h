#pragma once
// The swing move, for now as a plain stand-in: the racer crosses the swing stretch along the
// stage path, and a jump to the swing (from the player's touch or an AI decision point) changes
// nothing yet.

#include "moves/stand_in_anim.h"

namespace Anims {

class SwingAnim : public StandInAnim {
 public:
  SwingAnim() : StandInAnim(MoveType::swing) {}

  /// Jumps requested so far.
  int jumpCount = 0;

  /// Jumps to the swing; for now only counted.
  void Jump() { ++jumpCount; }
};

}  // namespace Anims
