#pragma once
// Forwards the contacts of its object to the ColliderListeners above it.

#include <vector>

#include "engine/scene/component.h"

namespace ToolScripts {

class ColliderListener;

class ColliderBridge : public engine::Component {
 public:
  /// Appends without checking for duplicates (the listener registers once per object).
  void AddListener(ColliderListener* listener) { listeners_.emplace_back(listener); }
  bool HasListener(const ColliderListener* listener) const;
  size_t ListenerCount() const { return listeners_.size(); }

  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  std::vector<engine::Ref<ColliderListener>> listeners_;
};

}  // namespace ToolScripts
