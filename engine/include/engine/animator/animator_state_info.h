#pragma once
// What a layer is playing, as reported by Animator::GetCurrentStateInfo / GetNextStateInfo.

#include <string_view>

#include "engine/animator/animator_hash.h"

namespace engine {

struct AnimatorStateInfo {
  /// Name and tag view into the controller, which outlives the animator's use of it.
  std::string_view name;
  std::string_view tag;
  int nameHash = AnimatorHash("");
  int tagHash = AnimatorHash("");
  /// Time in the state over its length; looping states count up past 1 (the integer part is
  /// the number of completed cycles). Non-looping states also run past 1 and hold their end.
  float normalizedTime = 0.0f;
  float length = 0.0f;
  float speed = 1.0f;
  bool loop = false;
  /// False when the layer is not in such a state (no controller, or no next state).
  bool valid = false;

  bool IsName(std::string_view stateName) const { return valid && nameHash == AnimatorHash(stateName); }
  bool IsName(int stateHash) const { return valid && nameHash == stateHash; }
  bool IsTag(std::string_view stateTag) const { return valid && tagHash == AnimatorHash(stateTag); }
  bool IsTag(int stateTagHash) const { return valid && tagHash == stateTagHash; }
};

}  // namespace engine
