#pragma once
// A typeface for texts: a stack of font files read through FreeType, the first being the face that
// is wanted and the others filling in glyphs it lacks (DejaVu covers every character the game's
// texts use). Glyphs are rasterised once, at kBasePixels, into one atlas texture that texts of any
// size sample; metrics are reported at the base size and scale linearly.
//
// Layout needs no GPU: headless runs measure and wrap texts exactly as windowed ones do.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class Texture;
}

namespace engine::ui {

struct Glyph {
  uint32_t codepoint = 0;
  int face = -1;          // index in the stack; -1 when no face has it
  uint32_t index = 0;     // the glyph's index in its face
  float advance = 0;      // pixels at the base size
  float left = 0, top = 0, width = 0, height = 0;  // bitmap box relative to the pen, y up
  Vec2 uvMin, uvMax;
};

class Font {
 public:
  static constexpr float kBasePixels = 64.0f;

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  /// Opens every file it can, in order; null (with the reasons in `error`) when none opens.
  static std::shared_ptr<Font> Load(const std::vector<std::string>& paths, std::string* error = nullptr);
  /// The rounded display face for titles, DejaVu filling in (cached; null only if no font at all).
  static std::shared_ptr<Font> Title();
  /// DejaVu Sans for body text (cached).
  static std::shared_ptr<Font> Body();
  /// A system font file by its file name ("DejaVuSans.ttf"), searched in the usual font folders;
  /// empty when not found.
  static std::string FindSystemFont(const std::string& fileName);

  /// The glyph for `codepoint`, rasterised on first use; the reference stays valid for the font's
  /// life. A character no face has maps to the
  /// primary face's missing-glyph box.
  const Glyph& GetGlyph(uint32_t codepoint);
  /// The kerning adjustment between two glyphs of the same face, base pixels (0 across faces or
  /// for faces without a kerning table).
  float Kerning(const Glyph& left, const Glyph& right) const;
  float Ascender() const;
  float Descender() const;  // negative
  float LineHeight() const;
  const std::vector<std::string>& Files() const { return files_; }

  const std::shared_ptr<Texture>& Atlas() const { return atlas_; }

 private:
  struct Faces;
  Font();
  Glyph Rasterise(uint32_t codepoint);
  bool Place(int w, int h, int& x, int& y);

  std::unique_ptr<Faces> faces_;
  std::vector<std::string> files_;
  std::shared_ptr<Texture> atlas_;
  std::vector<Glyph> ascii_;          // index = codepoint, below 128
  // Node-based, so a Glyph reference stays valid while later glyphs are added (layout keeps the
  // previous glyph for kerning).
  std::unordered_map<uint32_t, Glyph> others_;
  int penX_ = 1, penY_ = 1, rowHeight_ = 0;
  bool atlasFullWarned_ = false;
};

using FontPtr = std::shared_ptr<Font>;

}  // namespace engine::ui
