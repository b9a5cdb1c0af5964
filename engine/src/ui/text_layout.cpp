/*
 * Turns UTF-8 text into positioned glyphs grouped in lines. LayoutText works in two passes: the
 * first walks the text with a pen, breaking lines and placing glyphs from x = 0 around a baseline
 * at 0, and the second shifts each line to its aligned place in the box. MeasureWidth adds up
 * advances and kerning without breaking lines. The functions share NextCodepoint, so they agree on
 * where characters start.
 */
#include "engine/ui/text_layout.h"

#include <algorithm>

#include "engine/ui/font.h"

namespace engine::ui {

// Needs pos to be inside the string. It moves pos forward by at least one byte even on malformed
// input, so loops over a text end.
uint32_t NextCodepoint(std::string_view s, size_t& pos) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  uint8_t b0 = byte(pos);
  // The lead byte tells how many bytes follow: 0xE2 matches the 0xE0 pattern and takes 2. A stray
  // continuation byte gives -1.
  int extra = b0 < 0x80 ? 0 : (b0 & 0xE0) == 0xC0 ? 1 : (b0 & 0xF0) == 0xE0 ? 2 : (b0 & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0) {
    ++pos;
    return 0xFFFD;
  }
  if (pos + static_cast<size_t>(extra) >= s.size()) {  // cut short at the end
    pos = s.size();
    return 0xFFFD;
  }
  uint32_t cp = extra == 0 ? b0 : extra == 1 ? (b0 & 0x1Fu) : extra == 2 ? (b0 & 0x0Fu) : (b0 & 0x07u);
  for (int i = 1; i <= extra; ++i) {
    uint8_t b = byte(pos + static_cast<size_t>(i));
    if ((b & 0xC0) != 0x80) {
      // Stops at the byte that broke the sequence, not after it, so a valid character starting
      // there is still read.
      pos += static_cast<size_t>(i);
      return 0xFFFD;
    }
    // Each following byte adds six bits: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    cp = cp << 6 | (b & 0x3Fu);
  }
  pos += static_cast<size_t>(extra) + 1;
  return cp;
}

float MeasureWidth(Font& font, std::string_view text, float fontSize) {
  const float k = fontSize / Font::kBasePixels;
  float w = 0;
  // Points at a glyph returned by an earlier GetGlyph call, so the font must keep its glyphs in
  // place while others are fetched.
  const Glyph* prev = nullptr;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = NextCodepoint(text, i);
    if (cp == '\n') continue;
    const Glyph& g = font.GetGlyph(cp);
    if (prev) w += font.Kerning(*prev, g);
    w += g.advance;
    prev = &g;
  }
  return w * k;
}

namespace {

// The state of the line being built. x is in scaled units, and lineStart is the index of the
// line's first glyph in the output.
struct Pen {
  Font& font;
  TextLayout& out;
  float k;
  float x = 0;
  const Glyph* prev = nullptr;
  uint32_t lineStart = 0;
};

// Appends a glyph at the pen on the current line (without a vertical position yet).
void Put(Pen& pen, const Glyph& g) {
  if (pen.prev) pen.x += pen.font.Kerning(*pen.prev, g) * pen.k;
  // A glyph without width, such as a space, moves the pen but adds no box. The box's y is its
  // bottom edge relative to the baseline.
  if (g.width > 0) pen.out.glyphs.push_back({{pen.x + g.left * pen.k, g.top * pen.k - g.height * pen.k, g.width * pen.k,
                                              g.height * pen.k}, g.uvMin, g.uvMax});
  pen.x += g.advance * pen.k;
  pen.prev = &g;
}

void EndLine(Pen& pen, float width) {
  TextLine line;
  line.width = width;
  line.firstGlyph = pen.lineStart;
  line.glyphCount = static_cast<uint32_t>(pen.out.glyphs.size()) - pen.lineStart;
  pen.out.lines.push_back(line);
  pen.lineStart = static_cast<uint32_t>(pen.out.glyphs.size());
  pen.x = 0;
  // No kerning is applied across a line break.
  pen.prev = nullptr;
}

// The width of the word starting at `pos` (up to a space or line break), and where it ends.
float WordWidth(Font& font, std::string_view text, size_t pos, size_t& end, float k, const Glyph* prev) {
  float w = 0;
  end = pos;
  while (end < text.size()) {
    size_t next = end;
    uint32_t cp = NextCodepoint(text, next);
    if (cp == ' ' || cp == '\n') break;
    const Glyph& g = font.GetGlyph(cp);
    if (prev) w += font.Kerning(*prev, g) * k;
    w += g.advance * k;
    prev = &g;
    end = next;
  }
  return w;
}

}  // namespace

void LayoutText(Font& font, std::string_view text, const TextStyle& style, Vec2 size, TextLayout& out) {
  out.Clear();
  const float k = style.fontSize / Font::kBasePixels;
  Pen pen{font, out, k};
  const float maxWidth = style.wrap ? std::max(size.x, 0.0f) : 1e30f;
  float lineWidth = 0;  // up to the last word placed (trailing spaces do not count)
  size_t i = 0;
  while (i < text.size()) {
    size_t at = i;
    uint32_t cp = NextCodepoint(text, at);
    if (cp == '\n') {
      // A line break ends the line even when it is empty, so two in a row leave a blank line.
      EndLine(pen, lineWidth);
      lineWidth = 0;
      i = at;
      continue;
    }
    if (cp == ' ') {
      Put(pen, font.GetGlyph(cp));
      i = at;
      continue;
    }
    size_t end = i;
    float w = WordWidth(font, text, i, end, k, pen.prev);
    // With a limit of 100, a pen at 70 and a word 40 wide, the word moves to a new line. The test
    // for x > 0 keeps a long word at the start of a line from leaving an empty line before it.
    if (pen.x > 0 && pen.x + w > maxWidth) {
      EndLine(pen, lineWidth);
      lineWidth = 0;
    }
    // A word wider than a whole line breaks between characters.
    while (i < end) {
      size_t next = i;
      uint32_t c = NextCodepoint(text, next);
      const Glyph& g = font.GetGlyph(c);
      // The small allowance keeps rounding from splitting a word that WordWidth found to fit.
      if (pen.x > 0 && pen.x + g.advance * k > maxWidth + 0.01f) {
        EndLine(pen, lineWidth);
        lineWidth = 0;
      }
      Put(pen, g);
      lineWidth = pen.x;
      i = next;
    }
  }
  // Runs for empty text too, so there is at least one line and lines.size() - 1 below cannot wrap
  // around.
  EndLine(pen, lineWidth);

  // Vertical placement: lines from the top of the block down; the block aligned in the box.
  const float lineHeight = font.LineHeight() * k * style.lineSpacing;
  const float ascender = font.Ascender() * k;
  const float descender = -font.Descender() * k;
  out.height = lineHeight * static_cast<float>(out.lines.size() - 1) + ascender + descender;
  int column = static_cast<int>(style.alignment) % 3, row = static_cast<int>(style.alignment) / 3;
  // Y grows upward from the bottom of the box. In a box 100 high, a block of 40 centred has its
  // top at 70, leaving 30 above and below; aligned to the bottom, its top is at 40.
  float top = row == 0 ? size.y : row == 1 ? (size.y + out.height) * 0.5f : out.height;
  for (size_t l = 0; l < out.lines.size(); ++l) {
    const TextLine& line = out.lines[l];
    float baseline = top - ascender - lineHeight * static_cast<float>(l);
    float dx = column == 0 ? 0 : column == 1 ? (size.x - line.width) * 0.5f : size.x - line.width;
    for (uint32_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
      out.glyphs[g].box.x += dx;
      out.glyphs[g].box.y += baseline;
    }
  }
}

}  // namespace engine::ui
