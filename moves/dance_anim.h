#pragma once
// Finish and lose dances. The dance itself is chosen by the animator's "DanceId", which the
// switcher sets before it switches here; the switcher never drives a dancing racer.

#include "engine/animator/animator.h"
#include "moves/animation_base.h"
#include "characters/animator_vocabulary.h"

namespace Anims {

class DanceAnim : public AnimationBase {
 public:
  DanceAnim() { moveType = MoveType::dance; }

  /// Ready at once: a dance has nothing to wait for.
  void StartAnim() override {
    isReady = true;
    StartRoutine(ChangeAnim());
  }
  /// Clears the dance; the animation stays ready.
  void EndAnim(bool /*resetFoward*/) override {
    if (engine::Animator* a = anim.Get()) a->SetFloat(AnimatorVocabulary::DanceId, -1.0f);
  }
};

}  // namespace Anims
