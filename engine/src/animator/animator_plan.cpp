/*
 * Flattens a controller's nested layers, states, transitions and conditions into the plan's
 * contiguous arrays, where a record finds its children by a first index and a count.
 * BuildAnimatorPlan runs one Builder, which adds the layers in order; a layer adds its any-state
 * transitions first, then its states with their own transitions. A state, destination or parameter
 * index out of range makes the whole build return null, so a half-filled plan never gets out.
 */
#include "animator_plan.h"

#include <algorithm>

namespace engine {
namespace {

using Test = AnimatorPlan::Test;

Test TestFor(AnimatorConditionMode mode, AnimatorParameterType type) {
  // Ints are held as floats and compared exactly; floats approximately.
  bool exact = type == AnimatorParameterType::Int;
  switch (mode) {
    case AnimatorConditionMode::Greater: return Test::Greater;
    case AnimatorConditionMode::Less: return Test::Less;
    case AnimatorConditionMode::Equals: return exact ? Test::Equal : Test::NearlyEqual;
    case AnimatorConditionMode::NotEquals: return exact ? Test::NotEqual : Test::NotNearlyEqual;
    case AnimatorConditionMode::True:
    case AnimatorConditionMode::Trigger: return Test::Set;
    case AnimatorConditionMode::False: return Test::Clear;
  }
  return Test::Set;
}

class Builder {
 public:
  explicit Builder(const AnimatorController& c) : c_(c) {}

  std::shared_ptr<const AnimatorPlan> Build() {
    auto plan = std::make_shared<AnimatorPlan>();
    p_ = plan.get();
    // A plain pointer that does not own the controller, so it must not be followed after the
    // controller is gone.
    p_->source = &c_;
    for (const AnimatorParameter& param : c_.parameters) {
      p_->parameterHashes.push_back(param.nameHash);
      p_->parameterTypes.push_back(param.type);
    }
    for (const AnimatorLayer& layer : c_.layers)
      if (!AddLayer(layer)) return nullptr;
    return plan;
  }

 private:
  bool AddLayer(const AnimatorLayer& layer) {
    int stateCount = static_cast<int>(layer.states.size());
    // A layer without states is refused too, as no default state could be valid in it.
    if (stateCount == 0 || layer.defaultState < 0 || layer.defaultState >= stateCount) return false;
    AnimatorPlan::Layer out;
    // Taken before the loop appends, so it marks the start of the run. With 5 transitions already
    // stored and 2 any-state ones here, firstAny is 5, anyCount is 2 and the first state's own run
    // starts at 7.
    out.firstAny = Count(p_->transitions);
    for (const AnimatorTransition& t : layer.anyStateTransitions)
      if (!AddTransition(t, stateCount)) return false;
    out.anyCount = Count(p_->transitions) - out.firstAny;
    out.firstState = Count(p_->states);
    out.stateCount = static_cast<uint32_t>(stateCount);
    // States first, so that each state's own transitions follow in one run.
    p_->states.resize(p_->states.size() + layer.states.size());
    // The states array already has its full size for this layer and AddState grows only the other
    // arrays, so the reference passed in stays valid.
    for (size_t i = 0; i < layer.states.size(); ++i)
      if (!AddState(layer.states[i], p_->states[out.firstState + i], out, stateCount)) return false;
    p_->layers.push_back(out);
    return true;
  }

  bool AddState(const AnimatorState& s, AnimatorPlan::State& out, const AnimatorPlan::Layer& layer, int stateCount) {
    out.length = s.length;
    out.speed = s.speed;
    out.loop = s.loop;
    out.hasRootMotion = !s.rootMotion.empty();
    out.firstTransition = Count(p_->transitions);
    for (const AnimatorTransition& t : s.transitions) {
      if (!AddTransition(t, stateCount)) return false;
      out.waitsForExitTime = out.waitsForExitTime || t.hasExitTime;
    }
    out.transitionCount = Count(p_->transitions) - out.firstTransition;
    out.firstRead = Count(p_->reads);
    // Must be set before the AddReads calls, because Read looks for duplicates only from here on.
    // If the any-state transitions read parameters 0 and 2 and the state's own read 2 and 1, the
    // list becomes 0, 2, 1; another state in the layer gets its own 0 and 2 again.
    stateReadsBegin_ = out.firstRead;
    AddReads(layer.firstAny, layer.anyCount);
    AddReads(out.firstTransition, out.transitionCount);
    out.readCount = Count(p_->reads) - out.firstRead;
    return true;
  }

  bool AddTransition(const AnimatorTransition& t, int stateCount) {
    if (t.destination < 0 || t.destination >= stateCount) return false;
    AnimatorPlan::Transition out;
    // Stays relative to the layer; StateAt adds the layer's firstState.
    out.destination = t.destination;
    out.firstCondition = Count(p_->conditions);
    for (const AnimatorCondition& c : t.conditions) {
      // Checked before the index is used to look up the type below.
      if (c.parameter < 0 || c.parameter >= static_cast<int>(c_.parameters.size())) return false;
      AnimatorParameterType type = c_.parameters[static_cast<size_t>(c.parameter)].type;
      bool consumes = c.mode == AnimatorConditionMode::Trigger;
      p_->conditions.push_back({c.parameter, c.threshold, TestFor(c.mode, type), consumes});
      out.consumesTrigger = out.consumesTrigger || consumes;
    }
    out.conditionCount = Count(p_->conditions) - out.firstCondition;
    out.hasExitTime = t.hasExitTime;
    out.exitTime = t.exitTime;
    out.duration = t.duration;
    out.offset = t.offset;
    out.canTransitionToSelf = t.canTransitionToSelf;
    p_->transitions.push_back(out);
    return true;
  }

  /// Appends the parameters read by transitions [first, first + count) not yet in the state's list.
  void AddReads(uint32_t first, uint32_t count) {
    for (uint32_t i = first; i < first + count; ++i) {
      const AnimatorPlan::Transition& t = p_->transitions[i];
      for (uint32_t k = t.firstCondition; k < t.firstCondition + t.conditionCount; ++k) Read(p_->conditions[k].parameter);
    }
  }

  // A state reads a handful of parameters: a linear search keeps its list distinct.
  void Read(int parameter) {
    // Computed afresh on each call, since the push_back below may reallocate the array and
    // invalidate older iterators.
    auto stateReads = p_->reads.begin() + static_cast<std::ptrdiff_t>(stateReadsBegin_);
    if (std::find(stateReads, p_->reads.end(), parameter) == p_->reads.end()) p_->reads.push_back(parameter);
  }

  template <typename T>
  static uint32_t Count(const std::vector<T>& v) {
    return static_cast<uint32_t>(v.size());
  }

  const AnimatorController& c_;
  AnimatorPlan* p_ = nullptr;
  size_t stateReadsBegin_ = 0;
};

}  // namespace

// The index also fits parameterTypes, as Build fills both arrays together. If two parameters share
// a hash, the first one is found.
int AnimatorPlan::FindParameter(int nameHash) const {
  for (size_t i = 0; i < parameterHashes.size(); ++i)
    if (parameterHashes[i] == nameHash) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<const AnimatorPlan> BuildAnimatorPlan(const AnimatorController& controller) {
  return Builder(controller).Build();
}

}  // namespace engine
