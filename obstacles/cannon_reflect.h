#pragma once
// On a cannon ball: each time it meets static scenery (the track, a rail) it hops on, up and
// along its own forward direction, so a fired ball bounces across the track.

#include "engine/physics/rigidbody.h"
#include "engine/scene/component.h"

class CannonReflect : public engine::Component {
 public:
  engine::Ref<engine::Rigidbody> rigid;

  void Awake() override { rigid = GetComponent<engine::Rigidbody>(); }
  void OnCollisionEnter(const engine::Collision& collision) override;
};
