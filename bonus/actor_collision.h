#pragma once
// On each bonus racer: reports the bonus level's zones to the driver ("BonusSuccess": the racer
// reached the section's end; "MovePoint": it runs on by itself) and steers the racer to its
// formation slot, one step per frame.

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {
class Collider;
}
class ActorControllerBase;

class ActorCollision : public engine::Component {
 public:
  /// Radians per second.
  float turnSpeed = 2.3f;
  /// Units per second at full run.
  float moveSpeed = 2.0f;
  /// The racer's own run value while it walks to its slot.
  float forward = 0.0f;

  /// One steering step toward `target` (world); nothing within arrival distance of it.
  void MoveToTarget(engine::Vec3 target);
  /// Turns the racer's facing toward `direction` by at most one frame's turn, upright.
  void TurnTowards(engine::Vec3 direction);
  /// What the zone handler does for a zone with `tag`; public so the rules can be driven directly.
  void OnZone(std::string_view tag);

  void Awake() override;
  void Start() override;

  /// A racer this close to its slot stands in it.
  static constexpr float kArrivalDistance = 0.15f;
  /// The run value's change per step of the walk.
  static constexpr float kForwardStep = 0.04f;

 private:
  void OnTrigger(engine::Collider& other);

  engine::Ref<ActorControllerBase> actor_;
  engine::Subscription trigger_;
};
