#include "levels/physics_simulation.h"

#include "engine/core/log.h"
#include "engine/scene/scene.h"

PhysicsSimulation::~PhysicsSimulation() = default;

PhysicsSimulation* PhysicsSimulation::Instance() {
  if (PhysicsSimulation* cached = instance.Get()) return cached;
  engine::Scene* scene = engine::Scene::Current();
  PhysicsSimulation* found = scene ? scene->FindObjectOfType<PhysicsSimulation>(true) : nullptr;
  instance = found;
  return found;
}

void PhysicsSimulation::SliderSimulation() {}
PointState PhysicsSimulation::GetPointState() const { return PointState::onAir; }
void PhysicsSimulation::ResetRigid() {}
void PhysicsSimulation::ResetPlayer() { movePoints.clear(); }

void PhysicsSimulation::TestState() const { engine::Log::Info("{}", PointStateName(GetPointState())); }

void PhysicsSimulation::DebugSimulation() const {
  int counts[4] = {0, 0, 0, 0};
  for (const PointData& p : rampData->movePoints) ++counts[static_cast<int>(p.state)];
  engine::Log::Info("{}", counts[static_cast<int>(PointState::onGround)]);
  engine::Log::Info("{}", counts[static_cast<int>(PointState::onAir)]);
  engine::Log::Info("{}", counts[static_cast<int>(PointState::onRamp)]);
}
