#pragma once
// Base of all behaviour attached to scene objects. The scene calls, in this life order:
//   Awake      once, when the object is first active (at AddComponent if it already is);
//   OnEnable   each time the component becomes enabled on an active object;
//   Start      once, before the component's first Update/LateUpdate/FixedUpdate;
//   Update, LateUpdate each frame; FixedUpdate each physics step (while active and enabled);
//   OnCollisionEnter / OnTriggerEnter after a physics step that began a contact;
//   OnDisable  when disabled or its object deactivated; OnDestroy at the end of the destroying frame.
// A component that does not override Update, LateUpdate or FixedUpdate costs nothing per frame:
// the base versions take the component out of that list the first time they run.

#include <cstdint>
#include <vector>

#include "engine/routine/routine.h"
#include "engine/scene/object.h"

namespace engine {

class GameObject;
class Transform;
class Scene;
class Collider;
struct Collision;
class CloneMap;

class Component : public Object {
 public:
  Component() = default;
  /// Copies authored settings only; the copy belongs to no object until it is attached.
  Component(const Component& other);
  ~Component() override;

  GameObject& Owner() const { return *owner_; }
  Transform& GetTransform() const;
  Scene& GetScene() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  /// Enabled, and its object active in the hierarchy.
  bool IsActiveAndEnabled() const;
  bool CompareTag(std::string_view tag) const;

  template <typename T>
  T* GetComponent() const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent() const;

  /// Runs `routine` on this component: it starts at once, up to its first wait. It stops when the
  /// object is deactivated or destroyed (no further code of it runs).
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Callbacks (see the order above).
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update();
  virtual void LateUpdate();
  virtual void FixedUpdate();
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  /// After an Instantiate, lets a copy repoint references into the copied hierarchy.
  virtual void OnCloned(const CloneMap&) {}

 private:
  friend class GameObject;
  friend class Scene;
  friend class RoutineScheduler;

  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;  // OnEnable delivered and OnDisable not yet
  bool destroyPending_ = false;
  // Membership in the scene's per-frame lists: index, or -1; `skip` once the base version ran.
  int32_t listIndex_[3] = {-1, -1, -1};
  bool skipList_[3] = {false, false, false};
  uint32_t routineCount_ = 0;
};

}  // namespace engine

#include "engine/scene/game_object.h"

namespace engine {
// Inline: every component asks these of its object many times a frame.
inline Transform& Component::GetTransform() const { return owner_->GetTransform(); }
inline bool Component::IsActiveAndEnabled() const { return owner_ && enabled_ && owner_->ActiveInHierarchy(); }

template <typename T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent() const {
  return owner_->GetComponentInParent<T>();
}
}  // namespace engine
