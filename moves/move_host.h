#pragma once
// What a movement animation may ask of the racer it moves, and nothing more: the racer's root
// (the transform the moves displace: the parent of the character model), its place on the track,
// putting it back onto the stage path after a clip moved it freely, failing it, switching its
// inner body off while a ride carries it, handing it to another move, and telling it that a move
// started or ended (for its trace and its own bookkeeping).
// The racer implements it; moves include this header instead of the race's, just as the stage
// talks to racers through StageRacer.
//
// The animator and the rigid body are the character model's own components, which a move finds
// on its object and its ancestors (AnimationBase::anim and ::rigid); they are not the host's.

#include "engine/core/math.h"
#include "levels/move_type.h"

namespace engine {
class Transform;
}
class StageScript;

/// What happened to a move, as reported to its host.
enum class MoveEvent {
  Started,  ///< the move took over (its StartAnim ran)
  Ended,    ///< the move handed back to the path (a ride left its section, a climb its clip)
  Caught,   ///< a swing jump reached a swing
  Missed,   ///< a swing jump or a landing failed
};

class MoveHost {
 public:
  /// The transform the moves displace: the racer's root, the parent of the character model.
  virtual engine::Transform& MoveRoot() = 0;
  /// The stage the racer is on; null outside a built level.
  virtual StageScript* MoveStage() const = 0;
  virtual float CurrentDistanceInStage() const = 0;
  virtual void SetCurrentDistanceInStage(float distance) = 0;
  /// Projects the racer onto its stage's path, stores that distance as its distance in the stage
  /// and returns the path point; the racer's own position when it is on no stage.
  virtual engine::Vec3 ReturnToPath() = 0;
  /// Knocks the racer down (a zero force: no ragdoll, it falls on as a body until it respawns).
  virtual void Fail(engine::Vec3 ragdollForce) = 0;
  /// Upright and racing (false from a knock-down until the respawn).
  virtual bool MoveHostActive() const = 0;
  virtual bool IsPlayer() const = 0;
  /// A move reports a start, an end, a caught or a missed swing.
  virtual void OnMoveEvent(MoveType type, MoveEvent event) = 0;
  /// Switches the selected model's inner body: capsule on and body dynamic when `state`, capsule
  /// off and body kinematic otherwise (the rides carry the racer themselves).
  virtual void SetInnerState(bool state) = 0;
  /// Starts the switch to `type` facing `direction`, as the stage would (a swing landing hands
  /// back to the run by itself).
  virtual void ChangeMove(MoveType type, engine::Vec3 direction) = 0;

 protected:
  ~MoveHost() = default;
};
