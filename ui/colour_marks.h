#pragma once
// Colour-blind marks: with the setting on, each racer's face on the leader bar and its row on the
// result screen carry a shape beside the shirt colour. The shape follows the colour's hue band
// (greys and whites have their own), so the same racer has the same shape on both screens and
// the pairs most often confused (red and green, blue and purple) get different shapes.

#include <string_view>

#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {
class Element;
}

namespace GameUI {

/// Whether the player switched the marks on (read from the store at each call).
bool ColourMarksOn();
/// The shape for a racer of colour `color`: one glyph of the body font.
std::string_view ShapeMarkFor(engine::Color color);
/// Shows the mark for `color` in the child "mark" of `owner` (made on first use with `placement`),
/// or hides it when the marks are off.
void ShowColourMark(engine::ui::Element& owner, engine::Color color, const engine::ui::RectTransform& placement);

}  // namespace GameUI
