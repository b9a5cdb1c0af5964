// FreeType behind the engine's Font: faces, rasterising into the shared atlas, kerning.
#include "engine/ui/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "engine/core/log.h"
#include "engine/render/texture.h"

namespace engine::ui {
namespace {

constexpr int kAtlasSize = 1024;
// Empty texels between neighbours, so that sampling at a glyph's edge does not pick up the next
// glyph.
constexpr int kGlyphPadding = 2;

FT_Library Library() {
  // Started once, on first use. A failed start leaves null for good, and Load then treats each
  // path as one that cannot be opened. The library is not shut down here, so fonts held in statics
  // can still free their faces at exit.
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) Log::Error("FreeType could not start; texts will not show");
    return lib;
  }();
  return library;
}

std::mutex& LibraryMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

struct Font::Faces {
  std::vector<FT_Face> faces;
  ~Faces() {
    std::lock_guard lock(LibraryMutex());
    for (FT_Face f : faces) FT_Done_Face(f);
  }
};

Font::Font() : faces_(std::make_unique<Faces>()) {}
// Defined here because destroying the unique_ptr needs the complete Faces type, which the header
// does not have to know.
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::vector<std::string>& paths, std::string* error) {
  std::shared_ptr<Font> font(new Font());
  std::string reasons;
  {
    // The lock must end with this block: if no face opened, the return below destroys the font,
    // and ~Faces locks the same non-recursive mutex.
    std::lock_guard lock(LibraryMutex());
    FT_Library lib = Library();
    for (const std::string& path : paths) {
      FT_Face face = nullptr;
      if (!lib || path.empty() || FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
        reasons += (reasons.empty() ? "" : "; ") + std::string("cannot open font ") + (path.empty() ? "(none)" : path);
        continue;
      }
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(kBasePixels));
      font->faces_->faces.push_back(face);
      font->files_.push_back(path);
    }
  }
  // Also filled when loading succeeds with only some of the paths; null comes back only when none
  // opened.
  if (error) *error = reasons;
  if (font->faces_->faces.empty()) return nullptr;
  std::vector<uint8_t> clear(static_cast<size_t>(kAtlasSize * kAtlasSize * 4), 0);
  // White with zero alpha: the glyph pixels are white too, so blending at an edge changes only the
  // coverage and brings in no dark fringe.
  for (size_t i = 0; i < clear.size(); i += 4) clear[i] = clear[i + 1] = clear[i + 2] = 255;
  font->atlas_ = std::make_shared<Texture>("font atlas", kAtlasSize, kAtlasSize, std::move(clear));
  Glyph unset;
  unset.codepoint = UINT32_MAX;  // no code point: not rasterised yet
  font->ascii_.assign(128, unset);
  return font;
}

std::string Font::FindSystemFont(const std::string& fileName) {
  static const char* const kFolders[] = {"/usr/share/fonts/truetype", "/usr/share/fonts", "/usr/local/share/fonts"};
  std::error_code ec;
  for (const char* folder : kFolders) {
    if (!std::filesystem::is_directory(folder, ec)) continue;
    // The error_code overloads keep an unreadable folder from throwing; the search then goes on
    // with the next root. A file that is not found gives an empty string, which Load reports as
    // "(none)".
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      if (it->path().filename() == fileName) return it->path().string();
    }
  }
  return {};
}

std::shared_ptr<Font> Font::Body() {
  // The result is kept even when it is null, so a missing font is looked for and warned about once
  // per run.
  static std::shared_ptr<Font> body = [] {
    std::string error;
    auto f = Load({FindSystemFont("DejaVuSans.ttf")}, &error);
    if (!f) Log::Warning("No body font: {} (install fonts-dejavu-core)", error);
    return f;
  }();
  return body;
}

std::shared_ptr<Font> Font::Title() {
  static std::shared_ptr<Font> title = [] {
    std::string bold = FindSystemFont("Comfortaa-Bold.ttf");
    if (bold.empty()) Log::Warning("Title font Comfortaa-Bold.ttf not found (install fonts-comfortaa); titles use DejaVu");
    std::string error;
    // Order is preference: without the first file the bold DejaVu leads, and the regular one fills
    // in characters the others lack.
    auto f = Load({bold, FindSystemFont("DejaVuSans-Bold.ttf"), FindSystemFont("DejaVuSans.ttf")}, &error);
    return f ? f : Body();
  }();
  return title;
}

const Glyph& Font::GetGlyph(uint32_t codepoint) {
  if (codepoint < 128) {
    Glyph& g = ascii_[codepoint];
    // Rasterise sets the code point before any early return, so a failed character is cached as
    // well and not tried again.
    if (g.codepoint != codepoint) g = Rasterise(codepoint);
    return g;
  }
  auto it = others_.find(codepoint);
  if (it != others_.end()) return it->second;
  return others_.emplace(codepoint, Rasterise(codepoint)).first->second;
}

Glyph Font::Rasterise(uint32_t codepoint) {
  Glyph g;
  g.codepoint = codepoint;
  std::lock_guard lock(LibraryMutex());
  const auto& faces = faces_->faces;
  int faceIndex = 0;
  FT_UInt index = 0;
  for (size_t f = 0; f < faces.size() && index == 0; ++f) {
    index = FT_Get_Char_Index(faces[f], codepoint);
    if (index) faceIndex = static_cast<int>(f);
  }
  // No face has the character: index 0 is drawn from the first face, while -1 keeps the glyph out
  // of kerning.
  g.face = index ? faceIndex : -1;
  g.index = index;  // 0: the primary face's missing-glyph box
  FT_Face face = faces[static_cast<size_t>(faceIndex)];
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) return g;
  FT_GlyphSlot slot = face->glyph;
  g.advance = static_cast<float>(slot->advance.x) / 64.0f;
  const FT_Bitmap& bm = slot->bitmap;
  int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
  // A space, for instance, has an advance but no pixels and takes no room in the atlas.
  if (w == 0 || h == 0) return g;
  int ax = 0, ay = 0;
  if (!Place(w, h, ax, ay)) {
    if (!atlasFullWarned_) Log::Warning("Font atlas full: some characters will not show");
    atlasFullWarned_ = true;
    // The advance is already set, so the text keeps its spacing around the character that does not
    // show.
    return g;
  }
  // FreeType rows run top down; the texture's bottom up.
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      // Rows are pitch bytes apart, which may be more than the width.
      uint8_t a = bm.buffer[row * bm.pitch + col];
      atlas_->SetPixel(ax + col, ay + (h - 1 - row), Color(1, 1, 1, a / 255.0f));
    }
  g.left = static_cast<float>(slot->bitmap_left);
  g.top = static_cast<float>(slot->bitmap_top);
  g.width = static_cast<float>(w);
  g.height = static_cast<float>(h);
  const float s = 1.0f / kAtlasSize;
  g.uvMin = {static_cast<float>(ax) * s, static_cast<float>(ay) * s};
  g.uvMax = {static_cast<float>(ax + w) * s, static_cast<float>(ay + h) * s};
  return g;
}

// Shelf packing: glyphs fill rows left to right; a row is as tall as its tallest glyph.
bool Font::Place(int w, int h, int& x, int& y) {
  // Example: at penX_ = 1000 a glyph 30 wide needs 1032 of 1024, so it opens a new row below the
  // tallest glyph of this one.
  if (penX_ + w + kGlyphPadding > kAtlasSize) {
    penX_ = 1;
    penY_ += rowHeight_ + kGlyphPadding;
    rowHeight_ = 0;
  }
  if (penY_ + h + kGlyphPadding > kAtlasSize || w + 2 > kAtlasSize) return false;
  x = penX_;
  y = penY_;
  penX_ += w + kGlyphPadding;
  rowHeight_ = std::max(rowHeight_, h);
  return true;
}

float Font::Kerning(const Glyph& left, const Glyph& right) const {
  // Kerning pairs exist only within one face; glyph indices from different faces cannot be
  // combined.
  if (left.face < 0 || left.face != right.face) return 0.0f;
  FT_Face face = faces_->faces[static_cast<size_t>(left.face)];
  if (!FT_HAS_KERNING(face)) return 0.0f;
  FT_Vector k{};
  if (FT_Get_Kerning(face, left.index, right.index, FT_KERNING_DEFAULT, &k) != 0) return 0.0f;
  return static_cast<float>(k.x) / 64.0f;
}

// Line metrics come from the first face alone, so fallback characters do not change the line
// height. Load returns no font without a face, so index 0 exists.
float Font::Ascender() const { return static_cast<float>(faces_->faces[0]->size->metrics.ascender) / 64.0f; }
float Font::Descender() const { return static_cast<float>(faces_->faces[0]->size->metrics.descender) / 64.0f; }
float Font::LineHeight() const { return static_cast<float>(faces_->faces[0]->size->metrics.height) / 64.0f; }

}  // namespace engine::ui
