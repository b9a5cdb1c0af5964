#pragma once
// Records a ramp slide at authoring time: a test body is dropped down the ramp under the physics
// engine and one point is sampled per physics step. During a race only GetRampData and this
// component's transform (the frame of the recorded points) are used; the rest are authoring
// actions (tools/ramp_recorder).

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/component.h"
#include "levels/point_data.h"
#include "levels/ramp_data.h"

namespace engine {
class Rigidbody;
}

class PhysicsSimulation : public engine::Component {
 public:
  /// Steps of one recording at most.
  static constexpr int kMaxSteps = 120;

  std::shared_ptr<RampData> rampData = std::make_shared<RampData>();
  /// The test body that slides down the ramp (authoring only).
  engine::Ref<engine::Rigidbody> testPlayer;
  /// The test body's world position when the last recording began.
  engine::Vec3 startPosition;
  /// Working list of the recording.
  std::vector<PointData> movePoints;
  /// Layers the ground probes hit.
  uint32_t playerLayer = engine::kDefaultRaycastLayers;
  /// Extra downward force per step.
  float gravity = 9.81f;
  /// Initial forward speed of the test body.
  float moveSpeed = 0.5f;
  /// Where the recording is stored, relative to the content folder.
  std::string recordingPath;

  PhysicsSimulation() = default;
  PhysicsSimulation(const PhysicsSimulation&) = default;
  ~PhysicsSimulation() override;

  /// The cached instance; if none, the first one in the current scene.
  static PhysicsSimulation* Instance();

  /// Records the slide into rampData.
  void SliderSimulation();
  /// Classifies the test body's current position.
  PointState GetPointState() const;
  /// Stops the test body and sets its world orientation to Euler (0, 0, 0).
  void ResetRigid();
  /// Clears movePoints and puts the test body back at startPosition.
  void ResetPlayer();
  /// Logs the name of the current point state.
  void TestState() const;
  /// Logs the counts of recorded points on the ground, in the air and on the ramp.
  void DebugSimulation() const;
  RampData& GetRampData() { return *rampData; }
  const RampData& GetRampData() const { return *rampData; }
  /// Replaces movePoints with the points of rampData.
  void UpdateMovePoints() { movePoints = rampData->movePoints; }

 private:
  static inline engine::Ref<PhysicsSimulation> instance;
};
