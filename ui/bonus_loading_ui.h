#pragma once
// The title before the bonus level: for LoadingTime seconds a bar fills (full after 1 s), the
// letters of the title pop up one by one and the level caption slides in from below; then
// onBonusLevelLoaded is raised (the race HUD follows). The letters and the caption move through
// the property animation engine: each showing builds AnimationScript tracks on stand-in scene
// objects, whose scale and height the panel copies onto the elements every frame.

#include <vector>

#include "engine/core/event.h"
#include "engine/curve/animation_curve.h"
#include "engine/routine/routine.h"
#include "engine/scene/object.h"
#include "ui/ui_panel_base.h"

namespace engine {
class GameObject;
}

namespace GameUI {

class BonusLoadingUi : public UiPanelBase {
 public:
  static constexpr float LoadingTime = 2.0f;
  /// How far below its place the caption starts (canvas units).
  static constexpr float kLevelTextDrop = 1100.0f;

  engine::ui::Element* loadingBar = nullptr;
  std::vector<engine::ui::Element*> bonusLetters;
  engine::ui::Element* levelText = nullptr;
  /// Grows past full size and settles back.
  engine::AnimationCurve bonusAnimCurve;
  float animationSpeed = 2.0f;
  engine::Event<> onBonusLevelLoaded;

  BonusLoadingUi();
  void Bind();
  void Show(bool value) override;
  void LateUpdate() override;

 private:
  engine::Routine LoadingBarFilling();
  void CreateAnimationForBonusText();
  void CreateAnimationForLevelText();
  void ClearAnimations();

  float _fullWidth = 0, _height = 0;
  engine::Vec2 levelTextHome_{0, 0};
  std::vector<engine::Ref<engine::GameObject>> letterDrivers_;
  engine::Ref<engine::GameObject> levelDriver_;
  engine::RoutineHandle loading_;
  bool showing_ = false;
};

}  // namespace GameUI
