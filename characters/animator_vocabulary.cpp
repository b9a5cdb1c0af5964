/*
 * Puts together an animator controller in code, with the parameters, layers and states that racer
 * scripts address. Names must be spelled as in the header, whose ids are hashes of the same
 * strings.
 */
#include "characters/animator_vocabulary.h"

#include <string>

namespace AnimatorVocabulary {

std::shared_ptr<const engine::AnimatorController> BuildMinimalController() {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->name = "minimal character";
  using Type = engine::AnimatorParameterType;
  auto add = [&](const char* name, Type type, float value = 0.0f) {
    controller->parameters.push_back({name, type, value, 0});
  };
  add("Forward", Type::Float);
  add("Turn", Type::Float);
  // Starts at -1, outside the dances 0 to 13 that the bonus level draws.
  add("DanceId", Type::Float, -1.0f);
  add("Finish", Type::Trigger);
  for (const char* name : {"IsForwardClimb", "IsUpClimb", "OnLadder", "OnRope", "OnRamp", "OnZipline", "IsFalling",
                           "StartSwing", "OnSwing"})
    add(name, Type::Bool);
  for (int i = 0; i < LayerCount; ++i) {
    engine::AnimatorLayer layer;
    layer.name = "Layer " + std::to_string(i);
    layer.defaultWeight = i == 0 ? 1.0f : 0.0f;
    // Layer 0 runs in "Locomotion" and can be sent straight to "Idle" (a respawn onto a climb).
    engine::AnimatorState state;
    state.name = i == 0 ? "Locomotion" : layer.name;
    layer.states.push_back(state);
    if (i == 0) {
      // The list holds a copy, so renaming `state` leaves "Locomotion" as the layer's first state.
      state.name = "Idle";
      layer.states.push_back(state);
    }
    controller->layers.push_back(std::move(layer));
  }
  controller->Finalize();
  return controller;
}

}  // namespace AnimatorVocabulary
