#include "race/collider_bridge.h"

#include "engine/physics/collider.h"
#include "race/collider_listener.h"

namespace ToolScripts {

bool ColliderBridge::HasListener(const ColliderListener* listener) const {
  for (const auto& l : listeners_)
    if (l.Get() == listener) return true;
  return false;
}

void ColliderBridge::OnCollisionEnter(const engine::Collision& collision) {
  // By index: a handler may knock the racer down, which never adds listeners, but stay safe.
  for (size_t i = 0; i < listeners_.size(); ++i)
    if (ColliderListener* l = listeners_[i].Get()) l->onCollisionEnter.Invoke(collision);
}

void ColliderBridge::OnTriggerEnter(engine::Collider& other) {
  for (size_t i = 0; i < listeners_.size(); ++i)
    if (ColliderListener* l = listeners_[i].Get()) l->onTriggerEnter.Invoke(other);
}

void ColliderListener::Awake() {
  // Inactive objects too: the racer wakes before its children are active, and a model that is
  // switched on later must still report its contacts.
  std::vector<engine::Collider*> found;
  Owner().GetComponentsInChildren<engine::Collider>(found, true);
  colliders.clear();
  for (engine::Collider* c : found) {
    colliders.emplace_back(c);
    engine::GameObject& object = c->Owner();
    // The listener hears its own object directly; a bridge there would report every contact
    // twice. Several colliders on one object share one bridge and one registration.
    if (&object == &Owner()) continue;
    ColliderBridge* bridge = object.GetComponent<ColliderBridge>();
    if (!bridge) bridge = &object.AddComponent<ColliderBridge>();
    if (!bridge->HasListener(this)) bridge->AddListener(this);
  }
}

}  // namespace ToolScripts
