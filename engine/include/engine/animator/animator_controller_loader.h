#pragma once
// Reads animator controllers from JSON content (schema: docs/animator.md). A file is validated
// once on load; problems are reported with the file and the field, e.g.
//   content/animators/character.json: field "layers[9].states[2].transitions[0].to": unknown state "Ladder Exi"
// Errors reject the file (the caller keeps its fallback); warnings (unknown fields) do not.
// Every error of a file is reported in one pass, one per line.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animator/animator_controller.h"

namespace engine {

struct AnimatorControllerLoad {
  /// Null when the file was rejected.
  std::shared_ptr<const AnimatorController> controller;
  /// The reason for a rejection; empty on success.
  std::string error;
  std::vector<std::string> warnings;

  bool Ok() const { return controller != nullptr; }
};

/// Reads and validates a controller file. The error and the warnings are also written to the
/// log as warnings.
AnimatorControllerLoad LoadAnimatorController(const std::string& path);

/// The same from text; `source` names the text in messages.
AnimatorControllerLoad ParseAnimatorController(std::string_view json, std::string_view source);

}  // namespace engine
