#pragma once
// The contract of a movement animation: one component per move type on a character model, next
// to its AnimController. The switcher keeps exactly one in charge and talks to it through four
// virtuals: Move and Stop each frame the racer is driven or stopping, StartAnim when it takes
// over and EndAnim when it hands over. The base also brings the animation's animator layer to
// full weight (ChangeAnim).

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "levels/move_type.h"
#include "moves/move_host.h"

namespace engine {
class Animator;
class Rigidbody;
}  // namespace engine

namespace Anims {

class AnimationBase : public engine::Component {
 public:
  // Found on creation.
  engine::Ref<engine::Animator> anim;
  engine::Ref<engine::Rigidbody> rigid;

  /// The racer among the ancestors; null when there is none or it is gone.
  MoveHost* Control() const { return controlObject_ ? control_ : nullptr; }

  // Authored.
  /// Animator layers the crossfade scans.
  int totalIndexCount = 10;
  MoveType moveType = MoveType::run;
  /// Seconds from StartAnim until the animation reports ready.
  float startDuration = 0.0f;
  /// Seconds the switcher waits after EndAnim before it starts the next animation.
  float endDuration = 0.0f;
  int layerIndex = 0;

  // Runtime.
  /// 0 ... 1; the switcher moves the racer only while it is above 0, the stage scales speed by it.
  float forward = 0.0f;
  /// In charge and may be driven.
  bool isReady = false;

  /// One driven frame: full forward at once.
  virtual void Move();
  /// One stopping frame: forward drops to 0 at once.
  virtual void Stop();
  /// Takes over from the previous animation.
  virtual void StartAnim() = 0;
  /// Hands over; `resetFoward` is false only when the next move is a swing.
  virtual void EndAnim(bool resetFoward) = 0;

  /// Layer crossfade towards `layerIndex`; a subclass starts it on itself from StartAnim.
  engine::Routine ChangeAnim();
  /// Drops whatever the move was doing (its timed steps, its root motion) without handing back to
  /// the path: the racer was respawned or reset elsewhere and must not be moved by a stale ride.
  virtual void Cancel();

  void Awake() override;

 protected:
  /// Writes `forward` to the animator's "Forward".
  void PublishForward();
  /// Sets isReady after `seconds`; StartAnim of most moves runs it.
  engine::Routine ReadyAfter(float seconds);
  /// Not ready, crossfade, ready after startDuration: the common take-over.
  void StartTimed();
  /// The transform the moves displace: the racer's root (the model's parent, or the model itself
  /// when it has no racer).
  engine::Transform& Root() const;
  void SetBool(int id, bool value);
  void SetTrigger(int id);
  /// Tells the racer, if there is one, that this move started, ended, caught or missed.
  void Report(MoveEvent event);
  /// The world position between the character model's hands as last posed; false for a model
  /// without hands (a plain capsule).
  bool HandsPosition(engine::Vec3& out) const;

 private:
  MoveHost* control_ = nullptr;
  engine::Ref<engine::Component> controlObject_;
  /// The character model beside this move, found on the first look for the hands (the swing and
  /// the zipline look every frame).
  mutable engine::Ref<engine::Component> model_;
};

}  // namespace Anims
