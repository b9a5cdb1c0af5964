#pragma once
// Draws the AdOverlay on the same object: a full-screen canvas above every panel with the test
// advert (a "TEST ADVERT" mark, the network, the kind, the countdown and a close button) and the
// test banner strip. The advert covers the whole screen and takes every touch; the close button
// works only when the overlay allows it. Texts change only when their value does, so a showing
// advert allocates nothing from frame to frame.

#include "engine/scene/component.h"

namespace engine::ui {
class Canvas;
class Element;
class Text;
class Button;
}  // namespace engine::ui

class AdOverlay;

class AdOverlayView : public engine::Component {
 public:
  /// Draws over every panel.
  static constexpr int kSortingOrder = 1000;

  void Awake() override;
  void LateUpdate() override;

 private:
  void Build();
  void ShowAdvert(const AdOverlay& overlay);

  engine::ui::Canvas* canvas_ = nullptr;
  engine::ui::Element* advert_ = nullptr;
  engine::ui::Element* banner_ = nullptr;
  engine::ui::Text* network_ = nullptr;
  engine::ui::Text* kind_ = nullptr;
  engine::ui::Text* countdown_ = nullptr;
  engine::ui::Text* bannerText_ = nullptr;
  engine::ui::Element* close_ = nullptr;
  engine::ui::Text* closeLabel_ = nullptr;
  int shownSeconds_ = -1;
  bool shownClosable_ = false;
  bool shownEarned_ = false;
};
