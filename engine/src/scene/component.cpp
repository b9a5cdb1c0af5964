/*
 * Connects a component to its object and scene. Changes of the enabled flag become live or dead
 * notices to the scene plus OnEnable or OnDisable, and routine calls go to the scene's scheduler
 * with this component as owner. Hooks run only once Awake has been called and while the object is
 * active.
 */
#include "engine/scene/component.h"

#include "engine/core/log.h"
#include "engine/scene/scene.h"

namespace engine {

Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() {
  // The scene's callback lists hold raw pointers, so a live component must leave them before its
  // memory goes.
  if (owner_ && live_) owner_->scene_->OnComponentDead(*this);
}

Scene& Component::GetScene() const { return owner_->GetScene(); }
bool Component::CompareTag(std::string_view tag) const { return owner_->CompareTag(tag); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!owner_ || !owner_->ActiveInHierarchy() || !awoken_) return;
  if (enabled && !live_ && !destroyPending_) {
    // live_ changes before the hook runs, so a hook that calls SetEnabled again sees the current
    // state.
    owner_->scene_->OnComponentLive(*this);
    OnEnable();
  } else if (!enabled && live_) {
    owner_->scene_->OnComponentDead(*this);
    OnDisable();
  }
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!owner_ || !owner_->ActiveInHierarchy()) {
    Log::Warning("routine not started: object \"{}\" is inactive", owner_ ? owner_->Name() : std::string("?"));
    return {};
  }
  return owner_->scene_->Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
  // Only this component's own routines: a handle from elsewhere is ignored.
  if (owner_) owner_->scene_->Routines().StopOwned(handle, this);
}

void Component::StopAllRoutines() {
  if (owner_) owner_->scene_->Routines().StopAllOf(this);
}

// Reached when a class has no override: the first call takes the component off that list, and
// skipList_ keeps it off when it goes live again.
void Component::Update() { owner_->scene_->DropFromList(*this, Scene::kUpdate), skipList_[Scene::kUpdate] = true; }
void Component::LateUpdate() { owner_->scene_->DropFromList(*this, Scene::kLate), skipList_[Scene::kLate] = true; }
void Component::FixedUpdate() { owner_->scene_->DropFromList(*this, Scene::kFixed), skipList_[Scene::kFixed] = true; }

}  // namespace engine
