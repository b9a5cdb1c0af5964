#pragma once
// A scrolled window on a larger content element: the viewport (this element) clips what lies
// outside it, and a drag moves the content within its bounds. Presses on buttons inside still
// click unless the finger moved far enough to start a drag.

#include "engine/ui/behaviour.h"

namespace engine::ui {

class ScrollView : public UiBehaviour {
 public:
  /// Pixels a finger must move before a press becomes a drag.
  static constexpr float kDragThreshold = 20.0f;

  void SetContent(Element* content);
  Element* Content() const { return content_; }
  bool horizontal = false;
  bool vertical = true;

  /// 0 = start (top, or left), 1 = end.
  void SetNormalizedPosition(float position);
  float NormalizedPosition() const;

  bool HandlesDrag() const override { return true; }
  void OnDrag(const PointerData& e) override;

 protected:
  void OnAttached() override;

 private:
  Element* content_ = nullptr;
};

}  // namespace engine::ui
