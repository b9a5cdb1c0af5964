#pragma once
// A scene object: a name, a tag, a layer, an active flag, a transform and components.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/scene/object.h"
#include "engine/scene/transform.h"

namespace engine {

class Component;
class Scene;

class GameObject final : public Object {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject() override;
  GameObject(const GameObject&) = delete;

  Scene& GetScene() const { return *scene_; }
  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }

  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer) {
    if (layer == layer_) return;
    layer_ = layer;
    ++layerChanges_;
  }
  /// How many times any object's layer has changed: systems that follow layers (the physics world)
  /// look for changes only when it moved.
  static uint64_t LayerChanges() { return layerChanges_; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  /// Activating runs Awake/OnEnable below; deactivating runs OnDisable and stops routines.
  void SetActive(bool active);
  /// Marked for destruction at the end of this frame.
  bool IsDestroyPending() const { return destroyPending_; }

  template <typename T, typename... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c), &CloneOf<T>);
    return ref;
  }
  template <typename T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.component.get())) return t;
    return nullptr;
  }
  template <typename T>
  void GetComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.component.get())) out.push_back(t);
  }
  /// This object first, then its descendants depth first; inactive ones only when asked.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.Children())
      if (T* t = child->Owner().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <typename T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents<T>(out);
    for (Transform* child : transform_.Children()) child->Owner().GetComponentsInChildren<T>(out, includeInactive);
  }
  /// This object first, then its ancestors.
  template <typename T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->transform_.Parent() ? &o->transform_.Parent()->Owner() : nullptr)
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  size_t ComponentCount() const { return components_.size(); }
  Component& ComponentAt(size_t i) const { return *components_[i].component; }

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;
  using Cloner = std::unique_ptr<Component> (*)(const Component&);
  struct Slot {
    std::unique_ptr<Component> component;
    Cloner clone;
  };

  template <typename T>
  static std::unique_ptr<Component> CloneOf(const Component& c) {
    if constexpr (std::is_copy_constructible_v<T>) {
      return std::make_unique<T>(static_cast<const T&>(c));
    } else {
      return nullptr;
    }
  }
  void Attach(std::unique_ptr<Component> c, Cloner clone);
  void OnParentChanged();
  void RefreshActive(bool parentActive);

  Scene* scene_;
  Transform transform_;
  std::vector<Slot> components_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  static inline uint64_t layerChanges_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyPending_ = false;
  bool keepOnLoad_ = false;
  size_t sceneIndex_ = 0;
};

}  // namespace engine
