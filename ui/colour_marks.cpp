/*
 * Turns a colour into a shape and shows it on a UI element. The setting is read at each call, so
 * switching it takes effect the next time a mark is refreshed.
 */
#include "ui/colour_marks.h"

#include <algorithm>
#include <cmath>

#include "core/persisted_keys.h"
#include "engine/ui/color_picker.h"
#include "engine/ui/element.h"
#include "engine/ui/font.h"
#include "engine/ui/text.h"

namespace GameUI {

bool ColourMarksOn() { return persisted::ColorBlindMarks.Read() != 0; }

std::string_view ShapeMarkFor(engine::Color color) {
  engine::ui::Hsv hsv = engine::ui::RgbToHsv(color);
  // Weak colours read as grey, black or white whatever their hue.
  if (hsv.s < 0.2f || hsv.v < 0.2f) return hsv.v > 0.6f ? "\u25CB" : "\u2716";  // ○ ✖
  // Six bands centred on red, orange-yellow, green, cyan, blue and magenta.
  static constexpr std::string_view kBands[] = {"\u25B2", "\u25A0", "\u25C6", "\u25CF", "\u2605", "\u271A"};
  // Adding 0.5 centres each band on its hue, and the remainder joins both ends of the circle: hue
  // 0.95 gives 6.2, so 6 and then band 0, the same red as hue 0.02.
  int band = static_cast<int>(std::floor(hsv.h * 6.0f + 0.5f)) % 6;  // ▲ ■ ◆ ● ★ ✚
  return kBands[band];
}

void ShowColourMark(engine::ui::Element& owner, engine::Color color, const engine::ui::RectTransform& placement) {
  engine::ui::Element* mark = owner.Find("mark");
  const bool on = ColourMarksOn();
  if (!mark) {
    if (!on) return;
    mark = &owner.AddChild("mark");
    // The placement counts only when the mark is made; later calls change its shape and visibility
    // but don't move it.
    mark->SetTransform(placement);
    engine::ui::Text& text = mark->AddText();
    text.SetFont(engine::ui::Font::Body());
    // A 44 by 44 placement gives a font size of 35.2.
    text.SetFontSize(std::min(placement.sizeDelta.x, placement.sizeDelta.y) * 0.8f);
    text.SetAlignment(engine::ui::TextAnchor::MiddleCenter);
    text.SetColor({0.08f, 0.08f, 0.12f, 1});
    text.SetShadow({1, 1, 1, 0.9f}, {2, -2});
    text.SetRaycastTarget(false);
  }
  mark->SetActive(on);
  if (on) mark->GetText()->SetText(ShapeMarkFor(color));
}

}  // namespace GameUI
