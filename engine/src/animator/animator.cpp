#include "engine/animator/animator.h"

#include <cmath>
#include <fmt/format.h>
#include <string>

#include "engine/animator/root_motion_handler.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/time/time.h"

namespace engine {
namespace {

const char* AccessName(int access) {
  static const char* names[] = {"float", "integer", "bool", "bool", "trigger"};
  return names[access];
}

bool Fits(AnimatorParameterType type, int access) {
  switch (type) {
    case AnimatorParameterType::Float: return access == 0;
    case AnimatorParameterType::Int: return access == 1;
    case AnimatorParameterType::Bool: return access == 2 || access == 3;
    case AnimatorParameterType::Trigger: return access == 3 || access == 4;
  }
  return false;
}

// A looping state with an exit time inside its cycle leaves each time it passes that point;
// otherwise the exit time, once reached, stays reached.
bool ExitTimeReached(const AnimatorState& s, float previous, float now, float exitTime) {
  if (!s.loop || exitTime >= 1.0f) return now >= exitTime;
  return std::floor(now - exitTime) > std::floor(previous - exitTime);
}

}  // namespace

Animator::Animator(const Animator& other)
    : Component(other), controller_(other.controller_), applyRootMotion_(other.applyRootMotion_) {
  ResetRuntime();
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  ResetRuntime();
}

void Animator::ResetRuntime() {
  values_.clear();
  consumed_.clear();
  layers_.clear();
  deltaPosition_ = Vec3::Zero();
  if (!controller_) return;
  for (const AnimatorParameter& p : controller_->parameters) values_.push_back(p.defaultValue);
  consumed_.assign(values_.size(), 0);
  for (const AnimatorLayer& def : controller_->layers) {
    LayerRuntime rt;
    rt.state = def.defaultState;
    rt.weight = def.defaultWeight;
    layers_.push_back(rt);
  }
}

// --- parameters -------------------------------------------------------------------------------

int Animator::Index(int id, Access access, std::string_view name) const {
  if (!controller_) return -1;
  int a = static_cast<int>(access);
  int i = controller_->FindParameter(id);
  if (i < 0) {
    if (name.empty())
      Log::Warning("animator \"{}\": no parameter with id {}", controller_->name, id);
    else
      Log::Warning("animator \"{}\": no parameter \"{}\"", controller_->name, name);
    return -1;
  }
  const AnimatorParameter& p = controller_->parameters[static_cast<size_t>(i)];
  if (!Fits(p.type, a)) {
    Log::Warning("animator \"{}\": parameter \"{}\" is not a {}", controller_->name, p.name, AccessName(a));
    return -1;
  }
  return i;
}

float Animator::Read(int id, Access access, std::string_view name) const {
  int i = Index(id, access, name);
  return i < 0 ? 0.0f : values_[static_cast<size_t>(i)];
}

void Animator::Write(int id, Access access, float value, std::string_view name) {
  int i = Index(id, access, name);
  if (i >= 0) values_[static_cast<size_t>(i)] = value;
}

void Animator::SetFloat(std::string_view name, float value) { Write(AnimatorHash(name), Access::Float, value, name); }
void Animator::SetFloat(int id, float value) { Write(id, Access::Float, value, {}); }
float Animator::GetFloat(std::string_view name) const { return Read(AnimatorHash(name), Access::Float, name); }
float Animator::GetFloat(int id) const { return Read(id, Access::Float, {}); }
void Animator::SetInteger(std::string_view name, int value) {
  Write(AnimatorHash(name), Access::Int, static_cast<float>(value), name);
}
void Animator::SetInteger(int id, int value) { Write(id, Access::Int, static_cast<float>(value), {}); }
int Animator::GetInteger(std::string_view name) const {
  return static_cast<int>(Read(AnimatorHash(name), Access::Int, name));
}
int Animator::GetInteger(int id) const { return static_cast<int>(Read(id, Access::Int, {})); }
void Animator::SetBool(std::string_view name, bool value) {
  Write(AnimatorHash(name), Access::Bool, value ? 1.0f : 0.0f, name);
}
void Animator::SetBool(int id, bool value) { Write(id, Access::Bool, value ? 1.0f : 0.0f, {}); }
bool Animator::GetBool(std::string_view name) const { return Read(AnimatorHash(name), Access::ReadBool, name) != 0.0f; }
bool Animator::GetBool(int id) const { return Read(id, Access::ReadBool, {}) != 0.0f; }
void Animator::SetTrigger(std::string_view name) { Write(AnimatorHash(name), Access::Trigger, 1.0f, name); }
void Animator::SetTrigger(int id) { Write(id, Access::Trigger, 1.0f, {}); }
void Animator::ResetTrigger(std::string_view name) { Write(AnimatorHash(name), Access::Trigger, 0.0f, name); }
void Animator::ResetTrigger(int id) { Write(id, Access::Trigger, 0.0f, {}); }
bool Animator::HasParameter(int id) const { return controller_ && controller_->FindParameter(id) >= 0; }

// --- layers and states ------------------------------------------------------------------------

int Animator::LayerCount() const { return static_cast<int>(layers_.size()); }

int Animator::GetLayerIndex(std::string_view layerName) const {
  return controller_ ? controller_->FindLayer(layerName) : -1;
}

void Animator::SetLayerWeight(int layer, float weight) {
  if (layer < 0 || layer >= LayerCount()) return;
  layers_[static_cast<size_t>(layer)].weight = std::isfinite(weight) ? Clamp01(weight) : 0.0f;
}

float Animator::GetLayerWeight(int layer) const {
  if (layer < 0 || layer >= LayerCount()) return 0.0f;
  return layers_[static_cast<size_t>(layer)].weight;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  PlayState(AnimatorHash(stateName), layer, normalizedTime, stateName);
}
void Animator::Play(int stateHash, int layer, float normalizedTime) { PlayState(stateHash, layer, normalizedTime, {}); }

void Animator::PlayState(int stateHash, int layer, float normalizedTime, std::string_view name) {
  if (!controller_) return;
  int state = -1;
  if (layer < 0) {
    for (int l = 0; l < LayerCount() && state < 0; ++l)
      if ((state = controller_->FindState(l, stateHash)) >= 0) layer = l;
  } else {
    state = controller_->FindState(layer, stateHash);
  }
  if (state < 0) {
    std::string where = layer < 0 ? std::string("any layer") : fmt::format("layer {}", layer);
    if (name.empty())
      Log::Warning("animator \"{}\": no state with id {} on {}", controller_->name, stateHash, where);
    else
      Log::Warning("animator \"{}\": no state \"{}\" on {}", controller_->name, name, where);
    return;
  }
  LayerRuntime& rt = layers_[static_cast<size_t>(layer)];
  rt.state = state;
  rt.time = rt.previousTime = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
  rt.next = -1;
  rt.fadeElapsed = rt.fadeDuration = 0.0f;
  rt.hold = true;
  rt.delta = Vec3::Zero();
}

AnimatorStateInfo Animator::Info(int layer, int state, float time) const {
  AnimatorStateInfo info;
  if (!controller_ || layer < 0 || layer >= LayerCount() || state < 0) return info;
  const AnimatorState& s = controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
  info.name = s.name;
  info.tag = s.tag;
  info.nameHash = s.nameHash;
  info.tagHash = s.tagHash;
  info.normalizedTime = time;
  info.length = s.length;
  info.speed = s.speed;
  info.loop = s.loop;
  info.valid = true;
  return info;
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
  if (layer < 0 || layer >= LayerCount()) return {};
  const LayerRuntime& rt = layers_[static_cast<size_t>(layer)];
  return Info(layer, rt.state, rt.time);
}

AnimatorStateInfo Animator::GetNextStateInfo(int layer) const {
  if (layer < 0 || layer >= LayerCount()) return {};
  const LayerRuntime& rt = layers_[static_cast<size_t>(layer)];
  return Info(layer, rt.next, rt.nextTime);
}

bool Animator::IsInTransition(int layer) const { return NextStateIndex(layer) >= 0; }

float Animator::TransitionProgress(int layer) const {
  if (!IsInTransition(layer)) return 0.0f;
  const LayerRuntime& rt = layers_[static_cast<size_t>(layer)];
  return rt.fadeDuration > 0.0f ? Clamp01(rt.fadeElapsed / rt.fadeDuration) : 1.0f;
}

int Animator::CurrentStateIndex(int layer) const {
  return layer >= 0 && layer < LayerCount() ? layers_[static_cast<size_t>(layer)].state : -1;
}

int Animator::NextStateIndex(int layer) const {
  return layer >= 0 && layer < LayerCount() ? layers_[static_cast<size_t>(layer)].next : -1;
}

// --- update -----------------------------------------------------------------------------------

void Animator::LateUpdate() { Evaluate(Time::DeltaTime()); }

void Animator::Evaluate(float deltaTime) {
  if (!controller_) return;
  if (!(deltaTime > 0.0f) || !std::isfinite(deltaTime)) deltaTime = 0.0f;
  for (size_t i = 0; i < layers_.size(); ++i) {
    const AnimatorLayer& def = controller_->layers[i];
    AdvanceLayer(layers_[i], def, deltaTime);
    EvaluateTransitions(layers_[i], def);
  }
  for (size_t i = 0; i < consumed_.size(); ++i)
    if (consumed_[i]) {
      values_[i] = 0.0f;
      consumed_[i] = 0;
    }
  DeliverRootMotion();
}

void Animator::AdvanceLayer(LayerRuntime& rt, const AnimatorLayer& def, float deltaTime) const {
  rt.delta = Vec3::Zero();
  rt.previousTime = rt.time;
  if (rt.hold) {
    rt.hold = false;
    return;
  }
  const AnimatorState& s = def.states[static_cast<size_t>(rt.state)];
  rt.time += deltaTime * s.speed / s.length;
  Vec3 delta = s.RootOffsetAt(rt.time) - s.RootOffsetAt(rt.previousTime);
  if (rt.next < 0) {
    rt.delta = delta;
    return;
  }
  const AnimatorState& n = def.states[static_cast<size_t>(rt.next)];
  float nextPrevious = rt.nextTime;
  rt.nextTime += deltaTime * n.speed / n.length;
  Vec3 nextDelta = n.RootOffsetAt(rt.nextTime) - n.RootOffsetAt(nextPrevious);
  rt.fadeElapsed += deltaTime;
  float w = rt.fadeDuration > 0.0f ? Clamp01(rt.fadeElapsed / rt.fadeDuration) : 1.0f;
  rt.delta = delta * (1.0f - w) + nextDelta * w;
  if (w >= 1.0f) {
    rt.state = rt.next;
    rt.time = rt.nextTime;
    rt.previousTime = nextPrevious;
    rt.next = -1;
    rt.fadeElapsed = rt.fadeDuration = 0.0f;
  }
}

void Animator::EvaluateTransitions(LayerRuntime& rt, const AnimatorLayer& def) {
  // A crossfade runs to its end; conditions are looked at again once it is done (triggers that
  // arrived meanwhile are still set then).
  if (rt.next >= 0) return;
  for (const AnimatorTransition& t : def.anyStateTransitions)
    if (CanTake(t, rt, nullptr)) return Take(rt, t);
  const AnimatorState& s = def.states[static_cast<size_t>(rt.state)];
  for (const AnimatorTransition& t : s.transitions)
    if (CanTake(t, rt, &s)) return Take(rt, t);
}

bool Animator::CanTake(const AnimatorTransition& t, const LayerRuntime& rt, const AnimatorState* source) const {
  if (!source && !t.canTransitionToSelf && t.destination == rt.state) return false;
  if (source && t.hasExitTime && !ExitTimeReached(*source, rt.previousTime, rt.time, t.exitTime)) return false;
  for (const AnimatorCondition& c : t.conditions) {
    float v = values_[static_cast<size_t>(c.parameter)];
    bool isInt = controller_->parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Int;
    bool equal = isInt ? v == c.threshold : Approximately(v, c.threshold);
    bool holds = false;
    switch (c.mode) {
      case AnimatorConditionMode::Greater: holds = v > c.threshold; break;
      case AnimatorConditionMode::Less: holds = v < c.threshold; break;
      case AnimatorConditionMode::Equals: holds = equal; break;
      case AnimatorConditionMode::NotEquals: holds = !equal; break;
      case AnimatorConditionMode::True:
      case AnimatorConditionMode::Trigger: holds = v != 0.0f; break;
      case AnimatorConditionMode::False: holds = v == 0.0f; break;
    }
    if (!holds) return false;
  }
  return true;
}

void Animator::Take(LayerRuntime& rt, const AnimatorTransition& t) {
  for (const AnimatorCondition& c : t.conditions)
    if (c.mode == AnimatorConditionMode::Trigger) consumed_[static_cast<size_t>(c.parameter)] = 1;
  if (t.duration <= 0.0f) {
    rt.state = t.destination;
    rt.time = rt.previousTime = t.offset;
    return;
  }
  rt.next = t.destination;
  rt.nextTime = t.offset;
  rt.fadeElapsed = 0.0f;
  rt.fadeDuration = t.duration;
}

// --- root motion ------------------------------------------------------------------------------

void Animator::DeliverRootMotion() {
  deltaPosition_ = Vec3::Zero();
  if (!applyRootMotion_) return;
  Vec3 local;
  for (const LayerRuntime& rt : layers_) local += rt.delta * rt.weight;
  // Authored offsets are in the model's own frame: rotated and scaled like the model.
  deltaPosition_ = GetTransform().TransformVector(local);
  RefreshHandlers();
  for (const Handler& h : handlers_) {
    Component* c = h.component.Get();
    if (!c) {
      handlerScanCount_ = static_cast<size_t>(-1);
      continue;
    }
    if (c->IsActiveAndEnabled()) h.handler->OnAnimatorMove(*this);
  }
}

void Animator::RefreshHandlers() {
  size_t count = Owner().ComponentCount();
  if (count == handlerScanCount_) return;
  handlers_.clear();
  for (size_t i = 0; i < count; ++i) {
    Component& c = Owner().ComponentAt(i);
    if (auto* h = dynamic_cast<RootMotionHandler*>(&c)) handlers_.push_back({Ref<Component>(c), h});
  }
  handlerScanCount_ = count;
}

}  // namespace engine
