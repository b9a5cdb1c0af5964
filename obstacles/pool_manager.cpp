/*
 * Hands out copies of templates and takes them back. GetObjectFromPool first looks for a returned
 * instance whose PoolObjectFlag names the wanted template, and copies the template only when it
 * finds none; AddObjectToPool switches an instance off and stores it.
 */
#include "obstacles/pool_manager.h"

#include "engine/core/log.h"
#include "obstacles/pool_object_flag.h"

namespace ToolScripts {

void PoolManager::SetUnits(const std::vector<engine::GameObject*>& units) {
  _units.clear();
  for (engine::GameObject* unit : units) _units.emplace_back(unit);
}

engine::GameObject* PoolManager::GetObjectFromPool(int index) {
  if (index < 0 || index >= GetObjectCount() || !_units[static_cast<size_t>(index)]) {
    engine::Log::Warning("PoolManager: no template with index {}", index);
    return nullptr;
  }
  engine::GameObject* unit = _units[static_cast<size_t>(index)].Get();
  for (size_t i = 0; i < _objectsInPool.size(); ++i) {
    engine::GameObject* pooled = _objectsInPool[i].Get();
    auto* flag = pooled ? pooled->GetComponent<PoolObjectFlag>() : nullptr;
    // Entries whose object is gone or carries no flag are passed over.
    if (!flag || flag->Spawner.Get() != unit) continue;
    _objectsInPool.erase(_objectsInPool.begin() + static_cast<std::ptrdiff_t>(i));
    pooled->SetActive(true);
    return pooled;
  }
  // The reserve below grows in jumps: starting empty, the first copy asks for 2 places, the second
  // fits, and the third asks for 6.
  engine::GameObject& instance = _scene->Instantiate(*unit, nullptr);
  // Room in the pool for every instance made, so that handing one back never grows it.
  if (_objectsInPool.capacity() < ++_instancesMade) _objectsInPool.reserve(2 * _instancesMade);
  instance.AddComponent<PoolObjectFlag>().Spawner = unit;
  instance.SetName(unit->Name());
  instance.SetActive(true);
  return &instance;
}

void PoolManager::AddObjectToPool(engine::GameObject& instance) {
  instance.SetActive(false);
  _objectsInPool.emplace_back(instance);
}

void PoolManager::ClearPool() {
  // Instances still in use are not in this list and are left alone.
  for (auto& ref : _objectsInPool)
    if (engine::GameObject* o = ref.Get()) _scene->Destroy(*o);
  _objectsInPool.clear();
}

}  // namespace ToolScripts
