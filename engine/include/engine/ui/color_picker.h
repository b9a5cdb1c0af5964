#pragma once
// A hue / saturation / value colour picker. Its element gets three parts, built when the picker
// is added: "saturationValue" (a square: saturation grows to the right, value upwards, at the
// current hue), "hue" (a vertical bar: red at the bottom through yellow, green, cyan, blue and
// magenta back to red at the top) and "preview" (a swatch of the current colour). A press or drag
// on the square or the bar moves the colour to the finger and raises onValueChanged; a drag that
// began on one part keeps moving that part wherever the finger goes.
//
//   auto& picker = element.Add<engine::ui::ColorPicker>();
//   picker.SetColor(material.GetColor("_SkyColor"), false);
//   picker.onValueChanged.AddListener([](engine::Color c) { ... });

#include "engine/core/math.h"
#include "engine/ui/behaviour.h"
#include "engine/ui/listeners.h"

namespace engine::ui {

class Image;
class SaturationValueGraphic;
class HueGraphic;

/// Hue, saturation and value, each in [0, 1] (hue 0 and 1 are both red).
struct Hsv {
  float h = 0, s = 0, v = 1;
};

/// The usual conversion; a grey has hue 0 and saturation 0.
Hsv RgbToHsv(Color rgb);
Color HsvToRgb(Hsv hsv, float alpha = 1.0f);

class ColorPicker : public UiBehaviour {
 public:
  Listeners<Color> onValueChanged;

  /// The colour shown, with the alpha of the last colour set (1 at first).
  Color CurrentColor() const { return HsvToRgb(hsv_, alpha_); }
  Hsv CurrentHsv() const { return hsv_; }
  /// Moves the picker to `color`. A grey keeps the hue shown, black keeps the saturation too, so
  /// the square and bar do not jump. Raises onValueChanged when the colour changes and `notify`.
  void SetColor(Color color, bool notify = true);
  void SetHsv(Hsv hsv, bool notify = true);

  Element* SaturationValueArea() const { return square_; }
  Element* HueBar() const { return bar_; }

  bool HandlesPress() const override { return true; }
  bool HandlesDrag() const override { return true; }
  void OnPointerDown(const PointerData& e) override;
  void OnBeginDrag(const PointerData& e) override { OnDrag(e); }
  void OnDrag(const PointerData& e) override;
  void OnPointerUp(const PointerData&) override { dragging_ = Part::None; }

 protected:
  void OnAttached() override;

 private:
  enum class Part { None, Square, Bar };
  void MoveTo(Part part, Vec2 screen);
  void Show();

  Hsv hsv_{0, 1, 1};
  float alpha_ = 1.0f;
  Part dragging_ = Part::None;
  Element* square_ = nullptr;
  Element* bar_ = nullptr;
  Element* squareHandle_ = nullptr;
  Element* barHandle_ = nullptr;
  Image* handleFill_ = nullptr;
  Image* preview_ = nullptr;
  SaturationValueGraphic* squareGraphic_ = nullptr;
};

}  // namespace engine::ui
