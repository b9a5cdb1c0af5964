#pragma once
// A soft round shadow on the ground under a racer or a moving obstacle, so that it stands on the
// deck instead of floating over it. The renderer casts no shadows; this is a flat, see-through disc laid on what a
// ray straight down from the racer's pelvis meets, smaller as the racer rises (a jump, a ride, a
// fall), and gone when nothing is below within reach (over the water). Every shadow shares one
// mesh, one texture and one material, so all of them are one batch; a frame only moves the disc.

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {
class MeshRenderer;
}  // namespace engine

class RacerShadow : public engine::Component {
 public:
  /// Radius of the disc under a racer standing on the ground (metres).
  float radius = 0.42f;
  /// The disc shrinks to this share of its radius at `reach` above the ground.
  float farScale = 0.45f;
  /// Farthest the ground may lie below the pelvis for a shadow to show.
  float reach = 5.0f;
  /// Whether obstacles count as ground (a racer's shadow falls on a cannon's base too).
  bool overObstacles = true;
  /// Lifted this far above the ground so the depth test never mixes the two.
  static constexpr float kLift = 0.02f;

  /// The body it sits under (the ragdoll's pelvis, which a knock-down throws).
  engine::Ref<engine::GameObject> follow;

  void Start() override;
  void LateUpdate() override;
  /// A stage copied from its template keeps its shadows on its own obstacles.
  void OnCloned(const engine::CloneMap& map) override;

  /// Gives every obstacle part of `stage` (tagged "Obstacle": hammer heads, cannon balls, …) a
  /// shadow of its size, on an object of the stage's own so the disc neither turns nor scales
  /// with the part.
  static void AddToObstacles(engine::GameObject& stage, engine::GameObject& obstacle);

 private:
  engine::Ref<engine::GameObject> disc_;
  engine::Ref<engine::MeshRenderer> renderer_;
};
