#pragma once
// The shared definition of an animator: parameters, layers, states and transitions. One
// controller serves every animator that uses it; animators keep only runtime state. Controllers
// usually come from content (see animator_controller_loader.h); code may build one by hand and
// call Finalize before sharing it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/animator/animator_hash.h"
#include "engine/core/math.h"

namespace engine {

struct AnimatorPlan;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

enum class AnimatorConditionMode {
  Greater,    // float/int parameter > threshold
  Less,       // float/int parameter < threshold
  Equals,     // int exactly, float approximately (see Approximately in math.h)
  NotEquals,  // the negation of Equals
  True,       // bool parameter set
  False,      // bool parameter clear
  Trigger,    // trigger parameter set; a transition that fires consumes it
};

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  /// Start value (bools and triggers: 0 or 1).
  float defaultValue = 0.0f;
  int nameHash = 0;  // set by Finalize
};

struct AnimatorCondition {
  int parameter = 0;  // index into AnimatorController::parameters
  AnimatorConditionMode mode = AnimatorConditionMode::True;
  float threshold = 0.0f;
};

struct AnimatorTransition {
  int destination = 0;  // state index in the same layer
  std::vector<AnimatorCondition> conditions;  // all must hold
  /// When set, the transition waits until the source's normalised time reaches exitTime.
  bool hasExitTime = false;
  float exitTime = 1.0f;
  /// Crossfade length in seconds; 0 switches at once.
  float duration = 0.0f;
  /// Normalised time at which the destination starts.
  float offset = 0.0f;
  /// Any-state transitions only: whether it may fire while its destination is already playing.
  bool canTransitionToSelf = false;
};

/// One key of a root-motion curve: the root's local offset at a normalised time of the state.
struct RootMotionKey {
  float time = 0.0f;
  Vec3 position;
};

struct AnimatorState {
  std::string name;
  std::string tag;
  /// Name of the procedural pose that shows this state; empty means the state's name.
  std::string pose;
  float length = 1.0f;  // seconds at speed 1
  float speed = 1.0f;
  bool loop = true;
  /// Piecewise-linear root offset over the state (keys in time order, times in [0, 1]); the
  /// offset holds its first value before the first key and its last after the last key. Empty
  /// means the state carries no root motion.
  std::vector<RootMotionKey> rootMotion;
  std::vector<AnimatorTransition> transitions;
  int nameHash = 0, tagHash = 0;  // set by Finalize

  /// Root motion of constant velocity (local units per second at speed 1) over the length.
  void SetConstantVelocity(Vec3 velocity);
  /// Root offset at a normalised time; looping states add one cycle's displacement per cycle.
  Vec3 RootOffsetAt(float normalizedTime) const;
  /// The displacement of one full pass through the state.
  Vec3 Displacement() const;
};

struct AnimatorLayer {
  std::string name;
  float defaultWeight = 0.0f;
  int defaultState = 0;
  std::vector<AnimatorState> states;
  /// Checked before the current state's own transitions, in this order.
  std::vector<AnimatorTransition> anyStateTransitions;
};

/// What Finalize found wrong: the field's path ("layers[2].states[0].length") and the problem.
struct AnimatorControllerProblem {
  std::string field;
  std::string message;
};

class AnimatorController {
 public:
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;

  /// Computes the name ids and checks indices, names and numbers. Returns the first problem, or
  /// nothing when the controller is sound. Call once before use, and again after any change:
  /// animators run on the evaluation tables it derives.
  std::optional<AnimatorControllerProblem> Finalize();

  /// Index of the parameter with this id, or -1.
  int FindParameter(int nameHash) const;
  /// Index of the state with this id on the layer, or -1.
  int FindState(int layer, int nameHash) const;
  /// Index of the layer with this name, or -1.
  int FindLayer(std::string_view layerName) const;

  /// The evaluation tables of the last successful Finalize (engine-internal), or null.
  const std::shared_ptr<const AnimatorPlan>& Plan() const { return plan_; }

 private:
  std::shared_ptr<const AnimatorPlan> plan_;
};

}  // namespace engine
