#pragma once
// Lets a racer hear the contacts of the colliders on its child objects. On creation it puts a
// ColliderBridge on every object beneath it that has a collider (active or not, so that a model
// switched on later is heard too), and the bridges raise this listener's lists. Contacts of its
// own object arrive directly. Only the two enter lists are ever raised.

#include <vector>

#include "engine/core/event.h"
#include "engine/scene/component.h"

namespace engine {
class Collider;
struct Collision;
}  // namespace engine

namespace ToolScripts {

using CollisionDelegate = engine::Event<const engine::Collision&>;
using TriggerDelegate = engine::Event<engine::Collider&>;

class ColliderListener : public engine::Component {
 public:
  CollisionDelegate onCollisionEnter, onCollisionStay, onCollisionExit;
  TriggerDelegate onTriggerEnter, onTriggerStay, onTriggerExit;
  /// The colliders gathered on creation.
  std::vector<engine::Ref<engine::Collider>> colliders;

  void Awake() override;
  void OnCollisionEnter(const engine::Collision& collision) override { onCollisionEnter.Invoke(collision); }
  void OnTriggerEnter(engine::Collider& other) override { onTriggerEnter.Invoke(other); }
};

}  // namespace ToolScripts
