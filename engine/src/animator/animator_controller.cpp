/*
 * Checks an animator controller's data and samples its root motion curves. Finalize goes through
 * the parameters, then each layer with its states and transitions, storing the name hashes on the
 * way. It stops at the first problem and returns it with the path of the field at fault; only data
 * that passes is turned into the plan. FindParameter and FindState compare the stored hashes, so
 * they depend on Finalize having run. RootOffsetAt gives the offset at one time, and the animator
 * takes the difference of two such offsets as its motion.
 */
#include "engine/animator/animator_controller.h"

#include <cmath>
#include <fmt/format.h>

#include "animator_plan.h"

namespace engine {
namespace {

// Needs at least one key, in time order; times outside the curve get the nearest end key. In
// between, the first key at or after t is blended with the one before it: keys at 0 and 0.5 with x
// of 0 and 2 give u = 0.5 and x = 1 for t = 0.25.
Vec3 CurveAt(const std::vector<RootMotionKey>& keys, float t) {
  if (t <= keys.front().time) return keys.front().position;
  if (t >= keys.back().time) return keys.back().position;
  for (size_t i = 1; i < keys.size(); ++i) {
    const RootMotionKey& b = keys[i];
    if (t > b.time) continue;
    const RootMotionKey& a = keys[i - 1];
    float span = b.time - a.time;
    float u = span > 0.0f ? (t - a.time) / span : 1.0f;
    return a.position + (b.position - a.position) * u;
  }
  return keys.back().position;
}

std::optional<AnimatorControllerProblem> Problem(std::string field, std::string message) {
  return AnimatorControllerProblem{std::move(field), std::move(message)};
}

bool Finite(float v) { return std::isfinite(v); }
bool Finite(Vec3 v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }

// Bools are tested only with True and False, so Equals on a bool is refused even though its value
// is stored as a float.
bool ModeFits(AnimatorConditionMode mode, AnimatorParameterType type) {
  switch (mode) {
    case AnimatorConditionMode::Greater:
    case AnimatorConditionMode::Less:
    case AnimatorConditionMode::Equals:
    case AnimatorConditionMode::NotEquals:
      return type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
    case AnimatorConditionMode::True:
    case AnimatorConditionMode::False:
      return type == AnimatorParameterType::Bool;
    case AnimatorConditionMode::Trigger:
      return type == AnimatorParameterType::Trigger;
  }
  return false;
}

// Shared by a state's own transitions and the layer's any-state ones; anyState only decides
// whether an exit time is allowed.
std::optional<AnimatorControllerProblem> CheckTransition(const AnimatorController& c, const AnimatorLayer& layer,
                                           const AnimatorTransition& t, const std::string& path, bool anyState) {
  // The destination indexes the states of the same layer, so a transition cannot lead into another
  // layer.
  if (t.destination < 0 || t.destination >= static_cast<int>(layer.states.size()))
    return Problem(path + ".to", "no such state");
  // Finite is tested separately because a NaN compares false with every bound and would pass the
  // range test alone.
  if (!Finite(t.duration) || t.duration < 0.0f) return Problem(path + ".duration", "must be 0 or more");
  if (!Finite(t.offset) || t.offset < 0.0f || t.offset > 1.0f) return Problem(path + ".offset", "must lie in [0, 1]");
  // CanTake looks at the exit time only for a state's own transitions, so here it would have no
  // effect.
  if (t.hasExitTime && anyState) return Problem(path + ".exitTime", "any-state transitions cannot wait for an exit time");
  if (t.hasExitTime && (!Finite(t.exitTime) || t.exitTime < 0.0f)) return Problem(path + ".exitTime", "must be 0 or more");
  // Without either it would fire on every update.
  if (t.conditions.empty() && !t.hasExitTime) return Problem(path + ".conditions", "needs a condition or an exitTime");
  for (size_t i = 0; i < t.conditions.size(); ++i) {
    const AnimatorCondition& cond = t.conditions[i];
    std::string at = fmt::format("{}.conditions[{}]", path, i);
    // Must come before the type check below, which uses this index to reach the parameter.
    if (cond.parameter < 0 || cond.parameter >= static_cast<int>(c.parameters.size()))
      return Problem(at + ".parameter", "no such parameter");
    if (!ModeFits(cond.mode, c.parameters[static_cast<size_t>(cond.parameter)].type))
      return Problem(at + ".mode", "does not fit the parameter's type");
    if (!Finite(cond.threshold)) return Problem(at + ".threshold", "must be a finite number");
  }
  return std::nullopt;
}

std::optional<AnimatorControllerProblem> CheckState(AnimatorController& c, AnimatorLayer& layer, AnimatorState& s,
                                      const std::string& path) {
  if (s.name.empty()) return Problem(path + ".name", "must not be empty");
  s.nameHash = AnimatorHash(s.name);
  s.tagHash = AnimatorHash(s.tag);
  // Animator::Evaluate divides by the length: a step of 0.5 at speed 1 in a state of length 2 adds
  // 0.25 to the normalized time.
  if (!Finite(s.length) || s.length <= 0.0f) return Problem(path + ".length", "must be above 0");
  if (!Finite(s.speed) || s.speed < 0.0f) return Problem(path + ".speed", "must be 0 or more");
  for (size_t k = 0; k < s.rootMotion.size(); ++k) {
    const RootMotionKey& key = s.rootMotion[k];
    std::string at = fmt::format("{}.rootMotion.curve[{}]", path, k);
    if (!Finite(key.time) || key.time < 0.0f || key.time > 1.0f) return Problem(at + ".t", "must lie in [0, 1]");
    // Equal times are allowed and make the curve jump at that point. CurveAt's scan relies on this
    // order.
    if (k > 0 && key.time < s.rootMotion[k - 1].time) return Problem(at + ".t", "keys must be in time order");
    if (!Finite(key.position)) return Problem(at + ".position", "must be finite");
  }
  for (size_t k = 0; k < s.transitions.size(); ++k)
    if (auto e = CheckTransition(c, layer, s.transitions[k], fmt::format("{}.transitions[{}]", path, k), false))
      return e;
  return std::nullopt;
}

std::optional<AnimatorControllerProblem> CheckLayer(AnimatorController& c, AnimatorLayer& layer, const std::string& path) {
  if (layer.name.empty()) return Problem(path + ".name", "must not be empty");
  if (!Finite(layer.defaultWeight) || layer.defaultWeight < 0.0f || layer.defaultWeight > 1.0f)
    return Problem(path + ".weight", "must lie in [0, 1]");
  if (layer.states.empty()) return Problem(path + ".states", "a layer needs at least one state");
  if (layer.defaultState < 0 || layer.defaultState >= static_cast<int>(layer.states.size()))
    return Problem(path + ".defaultState", "no such state");
  for (size_t j = 0; j < layer.states.size(); ++j) {
    std::string at = fmt::format("{}.states[{}]", path, j);
    if (auto e = CheckState(c, layer, layer.states[j], at)) return e;
    // CheckState has just set this state's hash, and the earlier ones were set in earlier rounds.
    // Hashes are compared because FindState sees nothing else, so two names with the same hash are
    // refused too.
    for (size_t k = 0; k < j; ++k)
      if (layer.states[k].nameHash == layer.states[j].nameHash)
        return Problem(at + ".name", "\"" + layer.states[j].name + "\" is used twice in the layer");
  }
  for (size_t k = 0; k < layer.anyStateTransitions.size(); ++k)
    if (auto e = CheckTransition(c, layer, layer.anyStateTransitions[k],
                                 fmt::format("{}.anyStateTransitions[{}]", path, k), true))
      return e;
  return std::nullopt;
}

}  // namespace

// Uses the length as it is now; changing it later does not update the keys. Velocity 3 along z
// with length 2 ends at z = 6.
void AnimatorState::SetConstantVelocity(Vec3 velocity) {
  rootMotion = {RootMotionKey{0.0f, Vec3::Zero()}, RootMotionKey{1.0f, velocity * length}};
}

// A looping state adds whole cycles, so the offset keeps growing instead of jumping back at the
// loop point. With a straight curve from 0 to 4, time 2.25 gives 4 * 2 + 1 = 9. Without looping,
// the offset stays at the last key after time 1.
Vec3 AnimatorState::RootOffsetAt(float normalizedTime) const {
  if (rootMotion.empty()) return Vec3::Zero();
  if (!loop) return CurveAt(rootMotion, Clamp01(normalizedTime));
  float cycles = std::floor(normalizedTime);
  return Displacement() * cycles + CurveAt(rootMotion, normalizedTime - cycles);
}

// End minus start, so a curve running from 1 to 5 adds 4 per cycle, not 5.
Vec3 AnimatorState::Displacement() const {
  if (rootMotion.empty()) return Vec3::Zero();
  return CurveAt(rootMotion, 1.0f) - CurveAt(rootMotion, 0.0f);
}

// The old plan is dropped first, so a controller that fails a check is left without one. Names
// changed afterwards keep their old hashes until this runs again.
std::optional<AnimatorControllerProblem> AnimatorController::Finalize() {
  plan_.reset();
  for (size_t i = 0; i < parameters.size(); ++i) {
    AnimatorParameter& p = parameters[i];
    std::string at = fmt::format("parameters[{}]", i);
    if (p.name.empty()) return Problem(at + ".name", "must not be empty");
    if (!Finite(p.defaultValue)) return Problem(at + ".default", "must be a finite number");
    p.nameHash = AnimatorHash(p.name);
    for (size_t k = 0; k < i; ++k)
      if (parameters[k].nameHash == p.nameHash) return Problem(at + ".name", "\"" + p.name + "\" is used twice");
  }
  if (layers.empty()) return Problem("layers", "a controller needs at least one layer");
  for (size_t i = 0; i < layers.size(); ++i) {
    std::string at = fmt::format("layers[{}]", i);
    if (auto e = CheckLayer(*this, layers[i], at)) return e;
    for (size_t k = 0; k < i; ++k)
      if (layers[k].name == layers[i].name) return Problem(at + ".name", "\"" + layers[i].name + "\" is used twice");
  }
  // Built last, from indices already checked. Animator::ResetRuntime uses this plan only if its
  // source is this same object, so a copied controller gets another.
  plan_ = BuildAnimatorPlan(*this);
  return std::nullopt;
}

int AnimatorController::FindParameter(int nameHash) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].nameHash == nameHash) return static_cast<int>(i);
  return -1;
}

// A result of 0 or more also proves that the layer is in range, which Animator::PlayState relies
// on before it indexes its own layers.
int AnimatorController::FindState(int layer, int nameHash) const {
  if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
  const std::vector<AnimatorState>& states = layers[static_cast<size_t>(layer)].states;
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].nameHash == nameHash) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindLayer(std::string_view layerName) const {
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == layerName) return static_cast<int>(i);
  return -1;
}

}  // namespace engine
