#include "engine/animator/animator.h"

#include <cmath>
#include <fmt/format.h>
#include <string>

#include "animator_plan.h"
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
bool ExitTimeReached(bool loop, float previous, float now, float exitTime) {
  if (!loop || exitTime >= 1.0f) return now >= exitTime;
  return std::floor(now - exitTime) > std::floor(previous - exitTime);
}

// Approximately (math.h) without its two fmax calls, which compile to library calls and made
// equality tests (the dance layer has twenty) the largest part of a look. Same result for every
// input: a NaN value, or a NaN threshold, fails the comparison in both.
bool NearlyEqual(float v, float threshold) {
  float av = std::fabs(v), at = std::fabs(threshold);
  float tolerance = 1e-6f * (av > at ? av : at);
  if (!(tolerance > kEpsilon * 8.0f)) tolerance = kEpsilon * 8.0f;
  return std::fabs(threshold - v) < tolerance;
}

bool Holds(const AnimatorPlan::Condition& c, float v) {
  using Test = AnimatorPlan::Test;
  switch (c.test) {
    case Test::Greater: return v > c.threshold;
    case Test::Less: return v < c.threshold;
    case Test::NearlyEqual: return NearlyEqual(v, c.threshold);
    case Test::Equal: return v == c.threshold;
    case Test::NotNearlyEqual: return !NearlyEqual(v, c.threshold);
    case Test::NotEqual: return !(v == c.threshold);
    case Test::Set: return v != 0.0f;
    case Test::Clear: return v == 0.0f;
  }
  return false;
}

/// Whether transition `index` fires from `state`; `source` is that state's entry for its own
/// transitions and null for the layer's any-state transitions.
bool CanTake(const AnimatorPlan& plan, const std::vector<float>& values, uint32_t index, int state,
             const AnimatorPlan::State* source, float previousTime, float time) {
  const AnimatorPlan::Transition& t = plan.transitions[index];
  if (!source && !t.canTransitionToSelf && t.destination == state) return false;
  if (source && t.hasExitTime && !ExitTimeReached(source->loop, previousTime, time, t.exitTime)) return false;
  for (uint32_t k = t.firstCondition; k < t.firstCondition + t.conditionCount; ++k) {
    const AnimatorPlan::Condition& c = plan.conditions[k];
    if (!Holds(c, values[static_cast<size_t>(c.parameter)])) return false;
  }
  return true;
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
  versions_.clear();
  consumed_.clear();
  layers_.clear();
  anyConsumed_ = false;
  deltaPosition_ = Vec3::Zero();
  plan_.reset();
  if (!controller_) return;
  // A controller finalized in place carries its tables; one that was copied or never finalized
  // gets tables of its own here, once.
  plan_ = controller_->Plan();
  if (!plan_ || plan_->source != controller_.get()) plan_ = BuildAnimatorPlan(*controller_);
  if (!plan_) {
    Log::Warning("animator \"{}\": the controller's states and transitions do not hold together (was it finalized?); "
                 "the animator does nothing", controller_->name);
    controller_.reset();
    return;
  }
  for (const AnimatorParameter& p : controller_->parameters) values_.push_back(p.defaultValue);
  versions_.assign(values_.size(), 0);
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
  int i = plan_->FindParameter(id);
  if (i < 0) {
    if (name.empty())
      Log::Warning("animator \"{}\": no parameter with id {}", controller_->name, id);
    else
      Log::Warning("animator \"{}\": no parameter \"{}\"", controller_->name, name);
    return -1;
  }
  if (!Fits(plan_->parameterTypes[static_cast<size_t>(i)], a)) {
    const std::string& paramName = controller_->parameters[static_cast<size_t>(i)].name;
    Log::Warning("animator \"{}\": parameter \"{}\" is not a {}", controller_->name, paramName, AccessName(a));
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
  if (i >= 0) Store(static_cast<size_t>(i), value);
}

void Animator::Store(size_t parameter, float value) {
  // Only a new value can change what a transition sees; rewriting the same one each frame (as
  // movement code does) leaves the layers that read it settled.
  if (!(values_[parameter] == value)) versions_[parameter] = ++changeCount_;
  values_[parameter] = value;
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
bool Animator::HasParameter(int id) const { return plan_ && plan_->FindParameter(id) >= 0; }

// --- layers and states ------------------------------------------------------------------------

int Animator::GetLayerIndex(std::string_view layerName) const {
  return controller_ ? controller_->FindLayer(layerName) : -1;
}

void Animator::SetLayerWeight(int layer, float weight) {
  if (layer < 0 || layer >= LayerCount()) return;
  layers_[static_cast<size_t>(layer)].weight = std::isfinite(weight) ? Clamp01(weight) : 0.0f;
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
  rt.settled = false;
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

float Animator::TransitionProgress(int layer) const {
  if (!IsInTransition(layer)) return 0.0f;
  const LayerRuntime& rt = layers_[static_cast<size_t>(layer)];
  return rt.fadeDuration > 0.0f ? Clamp01(rt.fadeElapsed / rt.fadeDuration) : 1.0f;
}

// --- update -----------------------------------------------------------------------------------

void Animator::LateUpdate() {
  if (!steppedByOwner_) Evaluate(Time::DeltaTime());
}

void Animator::Evaluate(float deltaTime) {
  if (!plan_) return;
  if (!(deltaTime > 0.0f) || !std::isfinite(deltaTime)) deltaTime = 0.0f;
  const AnimatorPlan& plan = *plan_;
  const AnimatorPlan::Layer* defs = plan.layers.data();
  const AnimatorPlan::State* states = plan.states.data();
  LayerRuntime* const layers = layers_.data();
  const size_t count = layers_.size();
  // The frame's root motion in the model's frame: each layer's delta scaled by its weight, in
  // layer order. Layers without motion add nothing (a zero term cannot change the sum, which
  // starts at +0 and so is never -0).
  Vec3 local;
  for (size_t i = 0; i < count; ++i) {
    LayerRuntime& rt = layers[i];
    const uint32_t firstState = defs[i].firstState;
    rt.previousTime = rt.time;
    if (rt.hold) {
      rt.hold = false;  // the time just played shows as it is
    } else {
      const AnimatorPlan::State& s = states[firstState + static_cast<uint32_t>(rt.state)];
      rt.time += deltaTime * s.speed / s.length;
      // Most states carry no root motion; their offset is zero at every time.
      Vec3 delta;
      if (s.hasRootMotion) delta = RootDelta(i, rt.state, rt.previousTime, rt.time);
      if (rt.next >= 0) delta = AdvanceCrossfade(rt, i, delta, deltaTime);
      if (delta != Vec3::Zero()) local += delta * rt.weight;
    }
    // A crossfade runs to its end; conditions are looked at again once it is done (triggers
    // that arrived meanwhile are still set then).
    if (rt.next < 0 && !StillSettled(rt, firstState + static_cast<uint32_t>(rt.state))) LookAtTransitions(rt, i);
  }
  if (anyConsumed_) ClearConsumedTriggers();
  DeliverRootMotion(local);
}

Vec3 Animator::RootDelta(size_t layer, int state, float from, float to) const {
  const AnimatorState& source = controller_->layers[layer].states[static_cast<size_t>(state)];
  return source.RootOffsetAt(to) - source.RootOffsetAt(from);
}

Vec3 Animator::AdvanceCrossfade(LayerRuntime& rt, size_t layer, Vec3 delta, float deltaTime) const {
  const AnimatorPlan::State& n = plan_->StateAt(plan_->layers[layer], rt.next);
  float nextPrevious = rt.nextTime;
  rt.nextTime += deltaTime * n.speed / n.length;
  Vec3 nextDelta;
  if (n.hasRootMotion) nextDelta = RootDelta(layer, rt.next, nextPrevious, rt.nextTime);
  rt.fadeElapsed += deltaTime;
  float w = rt.fadeDuration > 0.0f ? Clamp01(rt.fadeElapsed / rt.fadeDuration) : 1.0f;
  delta = delta * (1.0f - w) + nextDelta * w;
  if (w >= 1.0f) {
    rt.state = rt.next;
    rt.time = rt.nextTime;
    rt.previousTime = nextPrevious;
    rt.next = -1;
    rt.fadeElapsed = rt.fadeDuration = 0.0f;
  }
  return delta;
}

bool Animator::StillSettled(const LayerRuntime& rt, uint32_t planState) const {
  // A settled layer looks again only when its answer could differ: a parameter its transitions
  // read has a new value, or an exit time may have come (that depends on time alone).
  if (!rt.settled) return false;
  const AnimatorPlan::State& s = plan_->states[planState];
  if (s.waitsForExitTime) return false;
  if (rt.settledAt == changeCount_) return true;  // nothing changed at all since
  for (uint32_t k = s.firstRead; k < s.firstRead + s.readCount; ++k)
    if (versions_[static_cast<size_t>(plan_->reads[k])] > rt.settledAt) return false;
  return true;
}

void Animator::LookAtTransitions(LayerRuntime& rt, size_t layer) {
  const AnimatorPlan::Layer& def = plan_->layers[layer];
  const AnimatorPlan::State& s = plan_->StateAt(def, rt.state);
  for (uint32_t t = def.firstAny; t < def.firstAny + def.anyCount; ++t)
    if (CanTake(*plan_, values_, t, rt.state, nullptr, rt.previousTime, rt.time)) return Take(rt, t);
  for (uint32_t t = s.firstTransition; t < s.firstTransition + s.transitionCount; ++t)
    if (CanTake(*plan_, values_, t, rt.state, &s, rt.previousTime, rt.time)) return Take(rt, t);
  rt.settled = true;
  rt.settledAt = changeCount_;
}

void Animator::Take(LayerRuntime& rt, uint32_t transition) {
  const AnimatorPlan::Transition& t = plan_->transitions[transition];
  rt.settled = false;
  if (t.consumesTrigger) {
    for (uint32_t k = t.firstCondition; k < t.firstCondition + t.conditionCount; ++k) {
      const AnimatorPlan::Condition& c = plan_->conditions[k];
      if (c.consumes) consumed_[static_cast<size_t>(c.parameter)] = 1;
    }
    anyConsumed_ = true;
  }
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

void Animator::ClearConsumedTriggers() {
  for (size_t i = 0; i < consumed_.size(); ++i)
    if (consumed_[i]) {
      Store(i, 0.0f);
      consumed_[i] = 0;
    }
  anyConsumed_ = false;
}

// --- root motion ------------------------------------------------------------------------------

void Animator::DeliverRootMotion(Vec3 local) {
  deltaPosition_ = Vec3::Zero();
  if (!applyRootMotion_) return;
  // The list is rescanned (and grown) when the owner's components change, which happens while a
  // racer is built, not at its first motion in the middle of a race.
  RefreshHandlers();
  // Most updates carry no motion: then there is nothing to hand over, and the handlers (a racer
  // has one per move, each in its own part of memory) are not visited.
  if (local == Vec3::Zero()) return;
  // Authored offsets are in the model's own frame: rotated and scaled like the model.
  deltaPosition_ = GetTransform().TransformVector(local);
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
  handlers_.reserve(count);  // room for every component: a later rescan seldom grows the list
  for (size_t i = 0; i < count; ++i) {
    Component& c = Owner().ComponentAt(i);
    if (auto* h = dynamic_cast<RootMotionHandler*>(&c)) handlers_.push_back({Ref<Component>(c), h});
  }
  handlerScanCount_ = count;
}

}  // namespace engine
