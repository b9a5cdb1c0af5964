#include "drivers/swing_tapper.h"

#include <algorithm>

#include "engine/core/random.h"
#include "levels/stage_script.h"
#include "levels/swing_motion.h"
#include "moves/swing_anim.h"
#include "race/actor_controller_base.h"
#include "race/anim_controller.h"
#include "race/character_base.h"

bool SwingTapper::ShouldTap(const ActorControllerBase& player) {
  CharacterBase* model = player.SelectedCharacter();
  AnimController* switcher = model ? model->animController.Get() : nullptr;
  auto* swing = switcher ? dynamic_cast<Anims::SwingAnim*>(switcher->currentAnim.Get()) : nullptr;
  // The stage's swing is looked up only while the racer waits on or rides one (a search of the
  // whole stage every frame cost more than the rest of the autoplay).
  StageScript* stage = swing && swing->isReady ? player.CurrentStage() : nullptr;
  const SwingMotion* motion = stage ? stage->GetComponentInChildren<SwingMotion>() : nullptr;
  if (!swing || !swing->isReady || !motion) {
    last_ = -1.0f;
    state_ = -1;
    return false;
  }
  int state = static_cast<int>(swing->swingState);
  if (state != state_) {
    // A new attempt: a mistake moves its window by up to a third of the swing's arc.
    state_ = state;
    shift_ = engine::Random::Range(0.0f, 1.0f) < mistakeChance_ ? engine::Random::Range(-0.35f, 0.35f) : 0.0f;
  }
  float p = motion->GetSwingPosition();
  const float last = last_;
  bool rising = last >= 0.0f && p > last;
  last_ = p;
  if (swing->swingState == Anims::SwingState::Waiting)
    return last >= 0.0f && !rising && p >= kJumpFrom + shift_ && p <= kJumpTo + shift_;
  if (swing->swingState == Anims::SwingState::OnSwing)
    return (rising && p >= std::min(kReleaseFrom + shift_, kReleaseLatest)) || p >= kReleaseLatest;
  return false;
}
