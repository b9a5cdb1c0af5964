#pragma once
// Every enabled renderer, particle system, camera and light, registered by their OnEnable and
// dropped by their OnDisable (swap-remove; each keeps its index), so the renderer walks dense
// lists instead of the scene.

#include <vector>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"

namespace engine {

class RenderWorld {
 public:
  static RenderWorld& Get();

  std::vector<MeshRenderer*> meshes;
  std::vector<SpriteRenderer*> sprites;
  std::vector<ParticleSystem*> particles;
  std::vector<Camera*> cameras;
  std::vector<Light*> lights;

  template <typename T>
  static void Add(std::vector<T*>& list, T& item) {
    if (item.worldIndex_ >= 0) return;
    item.worldIndex_ = static_cast<int>(list.size());
    list.push_back(&item);
  }
  template <typename T>
  static void Remove(std::vector<T*>& list, T& item) {
    if (item.worldIndex_ < 0) return;
    size_t i = static_cast<size_t>(item.worldIndex_);
    list[i] = list.back();
    list[i]->worldIndex_ = static_cast<int>(i);
    list.pop_back();
    item.worldIndex_ = -1;
  }
};

}  // namespace engine
