#pragma once
// The world around the track, for looks only (no colliders: nothing here touches a racer or the
// camera's casts): low islands with sand, grass and a palm far out on the sea, and balloons
// floating beside the track that bob and sway gently. The objects are made once; each new level
// places them around its stages, from a generator of their own seeded by the level's id, so the
// same level always has the same scenery and the game's random sequence is left alone.

#include <array>
#include <cstdint>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class Transform;
}  // namespace engine

class RaceScenery : public engine::Component {
 public:
  static constexpr int kIslands = 8;
  static constexpr int kBalloons = 10;
  /// Islands lie this far (metres) beyond the level's extent, balloons this far beside the track.
  static constexpr float kIslandNear = 45.0f, kIslandFar = 110.0f;
  static constexpr float kBalloonSide = 9.0f;

  void Start() override;
  void Update() override;

 private:
  struct Balloon {
    engine::Ref<engine::GameObject> object;
    engine::Vec3 home;
    float phase = 0.0f;
  };

  void MakeIslands();
  void MakeBalloons();
  void Arrange(int seed);
  float Next();

  engine::Subscription initialized_;
  engine::Ref<engine::GameObject> attachedTo_;
  std::array<engine::Ref<engine::GameObject>, kIslands> islands_{};
  std::array<Balloon, kBalloons> balloons_{};
  uint32_t rng_ = 1;
};
