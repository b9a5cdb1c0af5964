/*
 * Attaches components and works out whether an object is active, which needs its own flag and all
 * its ancestors' flags to be on. RefreshActive carries each change down the tree, running Awake
 * once and then OnEnable, or stopping routines and running OnDisable.
 */
#include "engine/scene/game_object.h"

#include "engine/core/log.h"
#include "engine/scene/component.h"
#include "engine/scene/scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), transform_(*this) {
  SetName(std::move(name));
}

GameObject::~GameObject() = default;

void GameObject::Attach(std::unique_ptr<Component> c, Cloner clone) {
  Component& ref = *c;
  ref.owner_ = this;
  components_.push_back({std::move(c), clone});
  if (!activeInHierarchy_) return;
  ref.awoken_ = true;
  ref.Awake();
  // Awake may have disabled, deactivated or destroyed things, or already made the component live
  // through SetEnabled, so everything is checked again.
  if (ref.enabled_ && activeInHierarchy_ && !ref.destroyPending_ && !destroyPending_ && !ref.live_) {
    scene_->OnComponentLive(ref);
    ref.OnEnable();
  }
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Transform* parent = transform_.Parent();
  RefreshActive(parent ? parent->Owner().activeInHierarchy_ : true);
}

void GameObject::OnParentChanged() {
  Transform* parent = transform_.Parent();
  RefreshActive(parent ? parent->Owner().activeInHierarchy_ : true);
}

void GameObject::RefreshActive(bool parentActive) {
  bool nowActive = parentActive && activeSelf_;
  // No change here means none below, so the walk ends.
  if (nowActive == activeInHierarchy_) return;
  activeInHierarchy_ = nowActive;
  // Index loops: a callback may add components or children.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i].component;
    if (nowActive) {
      if (!activeInHierarchy_) break;  // a callback deactivated us again
      if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
      }
      if (c.enabled_ && !c.live_ && !c.destroyPending_ && activeInHierarchy_) {
        scene_->OnComponentLive(c);
        c.OnEnable();
      }
    } else {
      // Done for disabled components too, since disabling alone leaves their routines running.
      scene_->Routines().StopAllOf(&c);
      if (c.live_) {
        scene_->OnComponentDead(c);
        c.OnDisable();
      }
    }
  }
  for (size_t i = 0; i < transform_.Children().size(); ++i)
    transform_.Children()[i]->Owner().RefreshActive(activeInHierarchy_);
}

}  // namespace engine
