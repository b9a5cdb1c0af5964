/*
 * Links a bonus racer's trigger zones to the PositionFinder and walks the racer to a target point.
 * Start subscribes to the racer's collider listener, and each trigger's tag reaches OnZone, which
 * reports the racer to the finder. MoveToTarget then advances by one frame per call: it raises the
 * shared run value `forward`, steps along the current facing and lets TurnTowards correct the
 * heading.
 */
#include "bonus/actor_collision.h"

#include <algorithm>
#include <cmath>

#include "bonus/position_finder.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"
#include "levels/stage_tags.h"
#include "race/actor_controller_base.h"
#include "race/anim_controller.h"
#include "race/character_base.h"
#include "race/collider_listener.h"

using engine::Vec3;

namespace {

constexpr float kRadToDeg = 57.29578f;
constexpr float kPi = 3.14159265f;

AnimController* SwitcherOf(ActorControllerBase* actor) {
  CharacterBase* c = actor ? actor->SelectedCharacter() : nullptr;
  return c ? c->animController.Get() : nullptr;
}

// Angle in radians from +z towards +x: (0, 0, 1) gives 0 and (1, 0, 0) gives a quarter turn.
float Yaw(Vec3 v) { return std::atan2(v.x, v.z); }

}  // namespace

void ActorCollision::Awake() { actor_ = GetComponent<ActorControllerBase>(); }

void ActorCollision::Start() {
  ActorControllerBase* actor = actor_.Get();
  ToolScripts::ColliderListener* listener = actor ? actor->ColliderListener() : nullptr;
  // Without an actor or its listener nothing is subscribed, and zones reach the racer only through
  // direct OnZone calls.
  if (!listener) return;
  trigger_ = listener->onTriggerEnter.Subscribe([this](engine::Collider& other) { OnTrigger(other); });
}

void ActorCollision::OnTrigger(engine::Collider& other) { OnZone(other.Owner().Tag()); }

void ActorCollision::OnZone(std::string_view tag) {
  PositionFinder* finder = PositionFinder::instance.Get();
  if (!finder) return;
  if (tag == Tags::BonusSuccess) {
    finder->SetSuccesPlayer(Owner());
    // The walk to the slot goes on from the run the racer had.
    AnimController* switcher = SwitcherOf(actor_.Get());
    forward = switcher ? switcher->GetForward() : 0.0f;
  }
  if (tag == Tags::MovePoint) finder->SetMovingPlayer(Owner());
}

// The walk slows with the angle off its slot and stops while the slot lies behind: at full speed
// the turn rate alone would circle a slot close beside the racer for ever.
void ActorCollision::MoveToTarget(Vec3 target) {
  engine::Transform& t = GetTransform();
  Vec3 position = t.Position();
  Vec3 toTarget = target - position;
  toTarget.y = 0.0f;
  float distance = toTarget.Magnitude();
  if (distance < kArrivalDistance) return;
  // Grows per call, not per second: from 0 it takes about 25 steps to reach full run.
  forward = engine::Clamp01(forward + kForwardStep);
  if (AnimController* switcher = SwitcherOf(actor_.Get())) switcher->UpdateForward(forward);
  Vec3 facing = t.Forward();
  facing.y = 0.0f;
  facing = facing.SqrMagnitude() > 0.0f ? facing.Normalized() : Vec3::Forward();
  // Cosine of the angle to the slot: 1 straight ahead, 0.5 at 60 degrees, 0 from 90 degrees on.
  float aligned = std::max(0.0f, engine::Dot(facing, toTarget * (1.0f / distance)));
  // At speed 2, a 0.02 s frame, full run and 60 degrees off, the step is 0.02 units. The cap at
  // `distance` keeps a long frame from overshooting.
  float step = std::min(moveSpeed * engine::Time::DeltaTime() * forward * aligned, distance);
  t.SetPosition(position + facing * step);
  TurnTowards(toTarget);
}

void ActorCollision::TurnTowards(Vec3 direction) {
  direction.y = 0.0f;
  if (direction.SqrMagnitude() <= 0.0f) return;
  engine::Transform& t = GetTransform();
  Vec3 facing = t.Forward();
  float current = Yaw(facing);
  // The loops below bring the difference into half a turn either way, so the racer takes the
  // shorter side: from 170 to -170 degrees is -340, which becomes +20.
  float delta = Yaw(direction) - current;
  while (delta > kPi) delta -= 2.0f * kPi;
  while (delta < -kPi) delta += 2.0f * kPi;
  float maxTurn = turnSpeed * engine::Time::DeltaTime();
  if (std::fabs(delta) < 1e-5f) return;
  float yaw = current + std::clamp(delta, -maxTurn, maxTurn);
  // Only the yaw is kept, so the racer stays upright.
  t.SetRotation(engine::Quat::Euler(0.0f, yaw * kRadToDeg, 0.0f));
}
