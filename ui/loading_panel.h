#pragma once
// The loading overlay at launch, on its own canvas above the panels: for 3 s the text reads
// "Loading" with a growing row of dots and the bar fills; then it starts the game's initialization
// and fades out in 0.3 s, after which it destroys itself.

#include "engine/routine/routine.h"
#include "engine/scene/component.h"

namespace engine::ui {
class Canvas;
class Element;
class Image;
class Text;
}  // namespace engine::ui

namespace GameUI {

class LoadingPanel : public engine::Component {
 public:
  /// Seconds of game time the overlay waits before initializing the game, and of its fade.
  static constexpr float kLoadingSeconds = 3.0f;
  static constexpr float kFadeSeconds = 0.3f;

  engine::ui::Element* bgColor = nullptr;
  engine::ui::Text* loadingText = nullptr;
  engine::ui::Image* loadingBarImage = nullptr;

  /// "Loading" and the dots for `elapsed` seconds.
  static const char* TextFor(float elapsed);

  void Start() override;

 private:
  engine::Routine Loading();
  engine::ui::Element* _canvasGroup = nullptr;  // the overlay's root element, which carries the group
};

}  // namespace GameUI
