#pragma once
// A value between a minimum and a maximum, shown by a fill element stretched from the start and
// a handle at the value; a press or drag on it moves the value to the finger.

#include "engine/ui/listeners.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

enum class SliderDirection { LeftToRight, BottomToTop };

class Slider : public Selectable {
 public:
  Listeners<float> onValueChanged;

  float Value() const { return value_; }
  /// Clamped to the range (rounded with whole numbers); raises onValueChanged on a change.
  void SetValue(float value, bool notify = true);
  float NormalizedValue() const;
  void SetRange(float min, float max, bool wholeNumbers = false);
  float MinValue() const { return min_; }
  float MaxValue() const { return max_; }
  void SetDirection(SliderDirection direction);
  /// The element whose anchors span the filled part, and the one that sits at the value.
  void SetFillRect(Element* fill);
  void SetHandleRect(Element* handle);

  bool HandlesDrag() const override { return true; }
  void OnPointerDown(const PointerData& e) override;
  void OnDrag(const PointerData& e) override;

 private:
  void SetFromPointer(Vec2 screen);
  void UpdateVisuals();
  float value_ = 0, min_ = 0, max_ = 1;
  bool whole_ = false;
  SliderDirection direction_ = SliderDirection::LeftToRight;
  Element* fill_ = nullptr;
  Element* handle_ = nullptr;
};

}  // namespace engine::ui
