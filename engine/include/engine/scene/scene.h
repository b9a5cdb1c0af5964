#pragma once
// The scene: owns every scene object, runs the component callbacks in dense per-phase lists,
// destroys objects at the end of the frame, and swaps scene contents on a scene load.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/routine/routine_scheduler.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

namespace engine {

/// Original-to-copy pairs of one Instantiate, for components that repoint references.
class CloneMap {
 public:
  void Add(const Object* original, Object* copy) { map_[original] = copy; }
  /// The copy of `original`, or `original` itself when it lies outside the copied hierarchy.
  template <typename T>
  T* Map(T* original) const {
    auto it = map_.find(original);
    return it == map_.end() ? original : static_cast<T*>(it->second);
  }
  template <typename T>
  Ref<T> Map(Ref<T> original) const {
    return Ref<T>(Map(original.Get()));
  }

 private:
  std::map<const Object*, Object*> map_;
};

class Scene {
 public:
  using Builder = std::function<void(Scene&)>;

  Scene();
  ~Scene();
  Scene(const Scene&) = delete;

  /// The scene of the running engine.
  static Scene* Current();

  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  /// Copies `original` with its whole hierarchy and components, under `parent`. Components that
  /// cannot be copied are left out with a warning.
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
  GameObject& Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);
  /// Destroys at the end of the frame (children with their parent).
  void Destroy(GameObject& object);
  void Destroy(Component& component);
  /// Keeps a root object (and what hangs below it) across scene loads.
  void DontDestroyOnLoad(GameObject& object);

  void RegisterScene(const std::string& name, Builder builder);
  /// At the end of this frame: destroys everything not kept across loads, then builds `name`.
  bool LoadScene(const std::string& name);
  const std::string& ActiveSceneName() const { return activeScene_; }

  GameObject* Find(std::string_view name) const;
  GameObject* FindWithTag(std::string_view tag) const;
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto& o : objects_)
      if (includeInactive || o->ActiveInHierarchy())
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  size_t ObjectCount() const { return objects_.size(); }
  RoutineScheduler& Routines() { return routines_; }

  // Frame phases, called by the engine loop.
  void RunStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunLateUpdate();
  /// Deferred destruction and a pending scene load.
  void EndFrame();
  /// Destroys every object now (engine shutdown).
  void Clear();

 private:
  friend class GameObject;
  friend class Component;
  enum List { kUpdate = 0, kLate = 1, kFixed = 2 };

  void OnComponentLive(Component& c);
  void OnComponentDead(Component& c);
  void DropFromList(Component& c, int list);
  void RunList(int list, void (Component::*callback)());
  GameObject& CopyInactive(const GameObject& original, Transform* parent);
  void DestroyNow(GameObject& object);
  void DestroyComponentNow(Component& c);
  void CollectSubtree(GameObject& root, std::vector<GameObject*>& out);

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> lists_[3];
  bool listHoles_[3] = {false, false, false};
  int listDepth_ = 0;
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Ref<GameObject>> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;
  std::map<std::string, Builder> builders_;
  std::string activeScene_;
  std::string pendingScene_;
  RoutineScheduler routines_;
};

}  // namespace engine
