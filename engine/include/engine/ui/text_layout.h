#pragma once
// Lays out UTF-8 text in a box: lines broken at spaces (a word longer than the line breaks between
// characters), explicit line breaks, kerning, and nine alignments. Output is in units of the box
// (origin bottom-left, y up); buffers keep their capacity between layouts.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

class Font;

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

struct TextStyle {
  float fontSize = 48.0f;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;
  float lineSpacing = 1.0f;
};

struct PlacedGlyph {
  Rect box;  // in box units
  Vec2 uvMin, uvMax;
};

struct TextLine {
  float width = 0;
  uint32_t firstGlyph = 0, glyphCount = 0;
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;  // only glyphs with ink (spaces take room but no quad)
  std::vector<TextLine> lines;
  float height = 0;
  void Clear() {
    glyphs.clear();
    lines.clear();
    height = 0;
  }
};

/// Decodes one code point of `text` at `pos` and moves `pos` past it; malformed bytes give U+FFFD.
uint32_t NextCodepoint(std::string_view text, size_t& pos);
/// The width of `text` on one line, ignoring line breaks.
float MeasureWidth(Font& font, std::string_view text, float fontSize);
/// Lays out `text` in a box of `size`; `wrap` false keeps each paragraph on one line.
void LayoutText(Font& font, std::string_view text, const TextStyle& style, Vec2 size, TextLayout& out);

}  // namespace engine::ui
