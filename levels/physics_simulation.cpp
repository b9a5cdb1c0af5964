/*
 * Records a body moving under the physics engine as a list of local points, each with a contact
 * state. SliderSimulation takes over the stepping of the world and in each pass classifies the
 * body with GetPointState, stores the sample, then steps. ResetRigid runs before and after the
 * loop, so the body enters and leaves it at rest. The samples collect in movePoints and reach
 * rampData only once the loop is over.
 */
#include "levels/physics_simulation.h"

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"
#include "levels/stage_tags.h"

PhysicsSimulation::~PhysicsSimulation() = default;

// A failed search stores null, so the next call searches again instead of remembering the miss.
PhysicsSimulation* PhysicsSimulation::Instance() {
  if (PhysicsSimulation* cached = instance.Get()) return cached;
  engine::Scene* scene = engine::Scene::Current();
  PhysicsSimulation* found = scene ? scene->FindObjectOfType<PhysicsSimulation>(true) : nullptr;
  instance = found;
  return found;
}

void PhysicsSimulation::SliderSimulation() {
  engine::Rigidbody* body = testPlayer.Get();
  engine::PhysicsWorld* world = engine::PhysicsWorld::Current();
  if (!body || !world) {
    engine::Log::Warning("Slider Simulation needs a test body and a physics world");
    return;
  }
  startPosition = body->GetTransform().Position();
  // Automatic stepping is off during the recording, so one Simulate call per sample is what moves
  // the body. The early return above comes before this change and so cannot leave the world
  // switched off.
  bool wasAutomatic = world->AutoSimulation();
  world->SetAutoSimulation(false);

  movePoints.clear();
  ResetRigid();
  // Has to follow ResetRigid, which zeroes the velocity.
  body->SetVelocity(engine::Vec3::Forward() * moveSpeed);
  bool rampSeen = false;
  float elapsed = 0.0f;
  const float step = engine::Time::FixedDeltaTime();
  for (int count = 0; count < kMaxSteps;) {
    // Sampled before the step, so the first point is the starting position. Local coordinates keep
    // the recording independent of where the ramp is placed.
    engine::Vec3 local = GetTransform().InverseTransformPoint(body->GetTransform().Position());
    PointState state = GetPointState();
    if (state == PointState::onRamp) rampSeen = true;
    movePoints.emplace_back(local, state);
    world->Simulate(step);
    // A body still falling onto the ramp falls faster.
    float factor = (!rampSeen && state == PointState::onAir) ? 2.0f : 1.0f;
    // Added after the step, so it can first act in the next one. With gravity 9.81 the force is
    // 19.62 while the body is in the air and has not yet touched the ramp, and 9.81 from then on,
    // even if it leaves the ramp again.
    body->AddForce(engine::Vec3::Down() * gravity * factor);
    elapsed += step;
    // The finishing sample is already stored here. Without one, the loop ends after kMaxSteps
    // samples.
    if (state == PointState::finished) break;
    ++count;
  }
  engine::Log::Info("Slider Simulation Time : {}", elapsed);
  world->SetAutoSimulation(wasAutomatic);
  // Position is left where the slide ended; ResetPlayer moves the body back to startPosition.
  ResetRigid();
  rampData->UpdateMovePoints(movePoints);
  DebugSimulation();
}

PointState PhysicsSimulation::GetPointState() const {
  engine::Rigidbody* body = testPlayer.Get();
  engine::PhysicsWorld* world = engine::PhysicsWorld::Current();
  if (!body || !world) return PointState::onAir;
  // Starting 0.1 above the body's position, the 0.62 ray reaches 0.52 below it. No hit within that
  // counts as onAir.
  engine::Vec3 origin = body->GetTransform().Position() + engine::Vec3::Up() * 0.1f;
  engine::RaycastHit hit;
  if (!world->Raycast(origin, engine::Vec3::Down(), hit, 0.62f, playerLayer, engine::QueryTriggers::Ignore))
    return PointState::onAir;
  if (hit.gameObject->CompareTag(Tags::Ramp)) return PointState::onRamp;
  if (!hit.gameObject->CompareTag(Tags::Ground)) return PointState::onGround;
  return world->Raycast(origin, engine::Vec3::Down(), 0.2f, playerLayer, engine::QueryTriggers::Ignore)
             ? PointState::finished
             : PointState::onAir;
}

void PhysicsSimulation::ResetRigid() {
  engine::Rigidbody* body = testPlayer.Get();
  if (!body) return;
  body->SetVelocity(engine::Vec3::Zero());
  body->SetAngularVelocity(engine::Vec3::Zero());
  body->GetTransform().SetRotation(engine::Quat::Euler(0, 0, 0));
}

void PhysicsSimulation::ResetPlayer() {
  movePoints.clear();
  if (engine::Rigidbody* body = testPlayer.Get()) body->GetTransform().SetPosition(startPosition);
}

void PhysicsSimulation::TestState() const { engine::Log::Info("{}", PointStateName(GetPointState())); }

void PhysicsSimulation::DebugSimulation() const {
  // Indexed by the PointState value, so a new state needs a larger array.
  int counts[4] = {0, 0, 0, 0};
  for (const PointData& p : rampData->movePoints) ++counts[static_cast<int>(p.state)];
  engine::Log::Info("{}", counts[static_cast<int>(PointState::onGround)]);
  engine::Log::Info("{}", counts[static_cast<int>(PointState::onAir)]);
  engine::Log::Info("{}", counts[static_cast<int>(PointState::onRamp)]);
}
