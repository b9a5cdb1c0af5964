#pragma once
// Fades and switches off a whole branch of elements: alpha multiplies every colour below it;
// interactable false makes the controls below ignore presses (they still block them); blocks
// raycasts false lets presses fall through the branch to whatever lies under it. Children
// inherit all three (alpha multiplies, the flags AND).

namespace engine::ui {

struct CanvasGroup {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;

  /// Shown (1, interactable, blocking) or hidden (0, neither).
  void SetVisible(bool visible) {
    alpha = visible ? 1.0f : 0.0f;
    interactable = visible;
    blocksRaycasts = visible;
  }
};

}  // namespace engine::ui
