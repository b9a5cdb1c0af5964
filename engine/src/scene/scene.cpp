/*
 * Owns the game objects and drives their life from creation or cloning to destruction. Live
 * components sit in three callback lists, each pass of which first runs outstanding Starts.
 * Destroy and LoadScene only record a request; EndFrame carries them out, then sweeps the
 * routines, so it must not be called from inside a routine. Objects and components store their own
 * positions in the scene's arrays, and those indices must be kept in step with every move.
 */
#include "engine/scene/scene.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {
namespace {
Scene* g_currentScene = nullptr;
}

Scene::Scene() { g_currentScene = this; }

Scene::~Scene() {
  // Cleared first, so that OnDestroy hooks can still reach this scene through Current().
  Clear();
  if (g_currentScene == this) g_currentScene = nullptr;
}

Scene* Scene::Current() { return g_currentScene; }

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
  auto object = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& ref = *object;
  // Must equal the object's position in objects_, because DestroyNow uses it to find the owning
  // entry.
  ref.sceneIndex_ = objects_.size();
  objects_.push_back(std::move(object));
  if (parent) ref.GetTransform().SetParent(parent, false);
  return ref;
}

namespace {

// One original and its copy. The list is the work queue of the breadth-first copy and afterwards
// the list of objects to notify.
struct CopyJob {
  const GameObject* original;
  GameObject* copy;
};

}  // namespace

GameObject& Scene::CopyInactive(const GameObject& original, Transform* parent) {
  // Build the whole copy inactive, so that every Awake sees the complete hierarchy.
  CloneMap map;
  std::vector<CopyJob> jobs;
  GameObject& root = CreateObject(original.Name() + "(Clone)", parent);
  // Switched off by hand, so that the later SetActive(true) counts as a change and wakes the copy.
  root.activeSelf_ = false;
  root.activeInHierarchy_ = false;
  jobs.push_back({&original, &root});
  // Index loop, as children are appended to jobs while it runs.
  for (size_t i = 0; i < jobs.size(); ++i) {
    const GameObject& from = *jobs[i].original;
    GameObject& to = *jobs[i].copy;
    map.Add(&from, &to);
    to.tag_ = from.tag_;
    to.layer_ = from.layer_;
    if (&to != &root) to.activeSelf_ = from.activeSelf_;
    to.activeInHierarchy_ = false;
    const Transform& ft = from.GetTransform();
    Transform& tt = to.GetTransform();
    tt.localPosition_ = ft.localPosition_;
    tt.localRotation_ = ft.localRotation_;
    tt.localScale_ = ft.localScale_;
    // The fields above were written without the setters, so the cached world values must be
    // invalidated here.
    tt.Touch();
    for (const auto& slot : from.components_) {
      std::unique_ptr<Component> c = slot.clone ? slot.clone(*slot.component) : nullptr;
      if (!c) {
        Log::Warning("Instantiate: a component of \"{}\" cannot be copied and is left out", from.Name());
        continue;
      }
      map.Add(slot.component.get(), c.get());
      c->owner_ = &to;
      // Added directly and not through Attach, which could call Awake before the copy is complete.
      to.components_.push_back({std::move(c), slot.clone});
    }
    for (Transform* child : ft.Children()) {
      GameObject& childCopy = CreateObject(child->Owner().Name());
      childCopy.activeInHierarchy_ = false;
      // Linked by hand, since SetParent would also refresh the active state.
      childCopy.GetTransform().parent_ = &tt;
      tt.children_.push_back(&childCopy.GetTransform());
      jobs.push_back({&child->Owner(), &childCopy});
    }
  }
  // Runs only when the map is complete, so a component can look up the copy of any object or
  // component in the tree, whatever the order.
  for (const CopyJob& job : jobs)
    for (auto& slot : job.copy->components_) slot.component->OnCloned(map);
  return root;
}

GameObject& Scene::Instantiate(const GameObject& original, Transform* parent) {
  GameObject& copy = CopyInactive(original, parent);
  // If the original is switched off this does nothing, and the copy stays asleep until someone
  // activates it.
  copy.SetActive(original.activeSelf_);
  return copy;
}

GameObject& Scene::Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
  GameObject& copy = CopyInactive(original, parent);
  copy.GetTransform().SetPositionAndRotation(position, rotation);  // before Awake sees it
  copy.SetActive(original.activeSelf_);
  return copy;
}

void Scene::Destroy(GameObject& object) {
  if (object.destroyPending_) return;
  std::vector<GameObject*> subtree;
  CollectSubtree(object, subtree);
  // The whole subtree is marked at once, but only its top is queued. A child destroyed earlier in
  // the frame has its own entry and is gone when the parent's turn comes.
  for (GameObject* o : subtree) o->destroyPending_ = true;
  destroyObjects_.push_back(Ref<GameObject>(object));
}

void Scene::Destroy(Component& component) {
  if (component.destroyPending_) return;
  // Prevents a later enable from making it live again; if it is live now, its callbacks go on
  // until EndFrame.
  component.destroyPending_ = true;
  destroyComponents_.push_back(Ref<Component>(component));
}

void Scene::DontDestroyOnLoad(GameObject& object) {
  // The flag goes on the root because EndFrame looks only at roots when it clears the old scene.
  GameObject& root = object.GetTransform().Root()->Owner();
  root.keepOnLoad_ = true;
}

void Scene::RegisterScene(const std::string& name, Builder builder) { builders_[name] = std::move(builder); }

bool Scene::LoadScene(const std::string& name) {
  if (!builders_.count(name)) {
    Log::Error("LoadScene: no scene named \"{}\"", name);
    return false;
  }
  // A second call before EndFrame replaces the first.
  pendingScene_ = name;
  return true;
}

// Returns the first active match in objects_. Destroying objects reorders that array, so don't
// rely on creation order when names repeat.
GameObject* Scene::Find(std::string_view name) const {
  for (auto& o : objects_)
    if (o->ActiveInHierarchy() && o->Name() == name) return o.get();
  return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (o->ActiveInHierarchy() && o->Tag() == tag) return o.get();
  return nullptr;
}

void Scene::OnComponentLive(Component& c) {
  c.live_ = true;
  for (int list = 0; list < 3; ++list) {
    if (c.skipList_[list] || c.listIndex_[list] >= 0) continue;
    c.listIndex_[list] = static_cast<int32_t>(lists_[list].size());
    lists_[list].push_back(&c);
  }
  // Turning a component off and on before its Start queues it twice; started_ makes the second
  // entry harmless.
  if (!c.started_) pendingStart_.push_back(Ref<Component>(c));
}

void Scene::OnComponentDead(Component& c) {
  c.live_ = false;
  for (int list = 0; list < 3; ++list) DropFromList(c, list);
}

void Scene::DropFromList(Component& c, int list) {
  int32_t index = c.listIndex_[list];
  if (index < 0) return;
  // Leaves a hole instead of erasing, because a pass may be walking this list by index.
  lists_[list][static_cast<size_t>(index)] = nullptr;
  c.listIndex_[list] = -1;
  listHoles_[list] = true;
}

void Scene::RunStarts() {
  // Index loop: a Start may enable further components, which start in the same pass.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i].Get();
    // A component disabled before its turn is skipped, and queued again when it next goes live.
    if (c && c->live_ && !c->started_) {
      c->started_ = true;
      c->Start();
    }
  }
  pendingStart_.clear();
}

void Scene::RunList(int list, void (Component::*callback)()) {
  RunStarts();
  std::vector<Component*>& v = lists_[list];
  // Closes the holes: {A, null, C} becomes {A, C} and C's index goes from 2 to 1. Inside a nested
  // pass this must wait, or the outer loop would skip entries.
  if (listHoles_[list] && listDepth_ == 0) {
    size_t out = 0;
    for (Component* c : v)
      if (c) {
        c->listIndex_[list] = static_cast<int32_t>(out);
        v[out++] = c;
      }
    v.resize(out);
    listHoles_[list] = false;
  }
  ++listDepth_;
  const size_t count = v.size();  // components that join during the pass wait for the next one
  for (size_t i = 0; i < count; ++i)
    if (Component* c = v[i]) (c->*callback)();
  --listDepth_;
}

void Scene::RunFixedUpdate() { RunList(kFixed, &Component::FixedUpdate); }
void Scene::RunUpdate() { RunList(kUpdate, &Component::Update); }
void Scene::RunLateUpdate() { RunList(kLate, &Component::LateUpdate); }

// Lists parents before their children, so walking the result backwards frees children first.
void Scene::CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
  size_t first = out.size();
  out.push_back(&root);
  for (size_t i = first; i < out.size(); ++i)
    for (Transform* child : out[i]->GetTransform().Children()) out.push_back(&child->Owner());
}

void Scene::DestroyComponentNow(Component& c) {
  routines_.StopAllOf(&c);
  if (c.live_) {
    OnComponentDead(c);
    c.OnDisable();
  }
  // A component that was never awake gets no OnDestroy.
  if (c.awoken_) c.OnDestroy();
  routines_.StopAllOf(&c);  // OnDestroy may have started one
  GameObject& owner = c.Owner();
  // Searched only now, since the hooks may have changed the component array.
  auto it = std::find_if(owner.components_.begin(), owner.components_.end(),
                         [&](const GameObject::Slot& s) { return s.component.get() == &c; });
  if (it != owner.components_.end()) owner.components_.erase(it);
}

void Scene::DestroyNow(GameObject& root) {
  std::vector<GameObject*> subtree;
  CollectSubtree(root, subtree);
  // Every component in the subtree is shut down before the first OnDestroy runs.
  for (GameObject* o : subtree) {
    o->destroyPending_ = true;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i].component;
      routines_.StopAllOf(&c);
      if (c.live_) {
        OnComponentDead(c);
        c.OnDisable();
      }
    }
  }
  for (GameObject* o : subtree)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i].component;
      if (c.awoken_) c.OnDestroy();
      routines_.StopAllOf(&c);
    }
  // Unlink the root from its parent without activation side effects, then free bottom-up.
  if (Transform* parent = root.GetTransform().parent_) std::erase(parent->children_, &root.GetTransform());
  root.GetTransform().parent_ = nullptr;
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    GameObject* o = *it;
    size_t index = o->sceneIndex_;
    std::unique_ptr<GameObject> owned = std::move(objects_[index]);
    // The last object fills the gap: removing index 1 of four moves index 3 to 1. If the removed
    // entry is itself the last, it is already empty and must only be popped.
    if (index + 1 != objects_.size()) {
      objects_[index] = std::move(objects_.back());
      objects_[index]->sceneIndex_ = index;
    }
    objects_.pop_back();
    owned.reset();
  }
}

void Scene::EndFrame() {
  // Index loops here and below, so destructions requested by a hook on the same list are handled
  // in this pass.
  for (size_t i = 0; i < destroyComponents_.size(); ++i)
    if (Component* c = destroyComponents_[i].Get()) DestroyComponentNow(*c);
  destroyComponents_.clear();
  for (size_t i = 0; i < destroyObjects_.size(); ++i)
    if (GameObject* o = destroyObjects_[i].Get()) DestroyNow(*o);
  destroyObjects_.clear();
  if (!pendingScene_.empty()) {
    std::string name = std::move(pendingScene_);
    // Emptied before the builder runs, so a LoadScene call inside it is kept for the next
    // EndFrame.
    pendingScene_.clear();
    // Collected first because DestroyNow reorders objects_; the refs turn null for objects that
    // vanish meanwhile.
    std::vector<Ref<GameObject>> doomed;
    for (auto& o : objects_)
      if (!o->GetTransform().Parent() && !o->keepOnLoad_) doomed.push_back(Ref<GameObject>(*o));
    for (auto& r : doomed)
      if (GameObject* o = r.Get()) DestroyNow(*o);
    activeScene_ = name;
    builders_[name](*this);
  }
  routines_.Sweep();
}

void Scene::Clear() {
  // Repeats until nothing is left, which also covers objects created by OnDestroy hooks.
  // keepOnLoad_ has no effect here.
  while (!objects_.empty()) {
    GameObject* root = objects_.back().get();
    while (root->GetTransform().Parent()) root = &root->GetTransform().Parent()->Owner();
    DestroyNow(*root);
  }
  destroyComponents_.clear();
  destroyObjects_.clear();
  pendingStart_.clear();
  routines_.StopAll();
  routines_.Sweep();
}

}  // namespace engine
