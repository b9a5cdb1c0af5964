#pragma once
// The animator's evaluation tables: a controller flattened into contiguous arrays, so that one
// update walks a few small arrays instead of the controller's nested vectors and strings.
//
// Beside the flat copy of states and transitions, each state lists the parameters that its
// transitions (and its layer's any-state transitions) read. An animator whose layer found nothing
// to take in a state need not look again until one of those parameters changes, the state
// changes, or the state has exit-time transitions, whose outcome also depends on time.
//
// Sizes: Condition 12 bytes, Transition 28, State 28. The racers' controller (ten layers, 53
// states, about 90 transitions) takes about 6 KB, shared by every animator that uses it.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/animator/animator_controller.h"

namespace engine {

struct AnimatorPlan {
  /// A condition's test against its parameter's value, decided once from mode and type.
  enum class Test : uint8_t { Greater, Less, NearlyEqual, Equal, NotNearlyEqual, NotEqual, Set, Clear };

  struct Condition {
    int parameter = 0;
    float threshold = 0.0f;
    Test test = Test::Set;
    bool consumes = false;  // a trigger condition: the transition that fires clears it
  };
  struct Transition {
    int destination = 0;
    uint32_t firstCondition = 0, conditionCount = 0;
    float exitTime = 1.0f, duration = 0.0f, offset = 0.0f;
    bool hasExitTime = false, canTransitionToSelf = false;
    bool consumesTrigger = false;  // some condition is a trigger: firing clears it
  };
  struct State {
    float length = 1.0f, speed = 1.0f;
    uint32_t firstTransition = 0, transitionCount = 0;
    uint32_t firstRead = 0, readCount = 0;  // into `reads`
    bool loop = true;
    bool hasRootMotion = false;
    bool waitsForExitTime = false;  // some own transition has an exit time: look every update
  };
  struct Layer {
    uint32_t firstState = 0, stateCount = 0;
    uint32_t firstAny = 0, anyCount = 0;  // any-state transitions, in `transitions`
  };

  /// The controller the tables were built from; a copy of a controller builds its own.
  const AnimatorController* source = nullptr;
  std::vector<Layer> layers;
  std::vector<State> states;
  std::vector<Transition> transitions;
  std::vector<Condition> conditions;
  std::vector<int> reads;  // parameter indices, distinct per state
  std::vector<int> parameterHashes;
  std::vector<AnimatorParameterType> parameterTypes;

  const State& StateAt(const Layer& layer, int state) const {
    return states[layer.firstState + static_cast<uint32_t>(state)];
  }
  /// Index of the parameter with this id, or -1.
  int FindParameter(int nameHash) const;
};

/// Tables for `controller`, or null when its indices do not hold together (a controller that
/// was never finalized, or failed Finalize's checks). Finalize builds them for a sound controller.
std::shared_ptr<const AnimatorPlan> BuildAnimatorPlan(const AnimatorController& controller);

}  // namespace engine
