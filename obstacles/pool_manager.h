#pragma once
// A pool of scene objects made from templates ("units"): an instance handed back is deactivated
// and reused by the next request for its template, so bursts of short-lived objects stop making
// new ones once the pool holds enough.

#include <vector>

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace ToolScripts {

class PoolManager {
 public:
  explicit PoolManager(engine::Scene& scene) : _scene(&scene) {}

  /// The templates; a template's index is its unit index.
  void SetUnits(const std::vector<engine::GameObject*>& units);
  /// An active instance of template `index`: a pooled one when there is one, else a new copy
  /// named like the template. Null for an index outside the units.
  engine::GameObject* GetObjectFromPool(int index);
  /// Deactivates `instance` and keeps it for reuse.
  void AddObjectToPool(engine::GameObject& instance);
  /// Destroys every pooled (inactive) instance.
  void ClearPool();
  /// The number of templates (not of pooled instances).
  int GetObjectCount() const { return static_cast<int>(_units.size()); }
  int PooledCount() const { return static_cast<int>(_objectsInPool.size()); }

 private:
  engine::Scene* _scene;
  std::vector<engine::Ref<engine::GameObject>> _units;
  std::vector<engine::Ref<engine::GameObject>> _objectsInPool;
  size_t _instancesMade = 0;
};

}  // namespace ToolScripts
