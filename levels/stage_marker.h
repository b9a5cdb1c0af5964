#pragma once
// Authored data of a stage object whose behaviour is not part of the stage itself: AI decision
// points, transparency check points, zipline data, rope spawns, falling roads, level-end
// particles. The loader puts one on the object; the module that owns the behaviour reads its
// values (by name) and adds the real component next to it.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

class StageMarker : public engine::Component {
 public:
  /// What the object is ("AiDecisionPoint", "ZiplineData", ...).
  std::string type;
  /// Named numbers: flags as 0/1, vectors and interval lists flattened in order.
  std::vector<std::pair<std::string, std::vector<float>>> values;
  /// An object the marker points at (a zipline anchor, a particle object, an obstacle renderer).
  engine::Ref<engine::GameObject> target;
  /// A second object, where a marker needs two (the zipline's finish anchor).
  engine::Ref<engine::GameObject> secondTarget;

  /// The values of `name`, or null.
  const std::vector<float>* Find(std::string_view name) const {
    for (auto& [key, v] : values)
      if (key == name) return &v;
    return nullptr;
  }
  float Number(std::string_view name, float fallback = 0.0f) const {
    auto* v = Find(name);
    return v && !v->empty() ? (*v)[0] : fallback;
  }
  bool Flag(std::string_view name) const { return Number(name) != 0.0f; }

  void OnCloned(const engine::CloneMap& map) override;
};
