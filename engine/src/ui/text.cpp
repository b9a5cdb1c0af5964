/*
 * Draws a string as glyph quads, with an optional shadow. Setters that affect glyph positions mark
 * the layout dirty, and EnsureLayout rebuilds it only when Layout or Build next needs it. The
 * layout is in the owner's local units; Build scales and moves it into the target rectangle.
 */
#include "engine/ui/text.h"

#include "engine/ui/element.h"
#include "engine/ui/mesh_builder.h"

namespace engine::ui {

Text::Text(Element& owner) : Graphic(owner), font_(Font::Body()) { raycastTarget_ = false; }

void Text::SetText(std::string_view text) {
  if (text == text_) return;
  text_.assign(text);
  layoutDirty_ = true;
  Changed();
}
void Text::SetFont(FontPtr font) {
  font_ = std::move(font);
  layoutDirty_ = true;
  Changed();
}
void Text::SetStyle(const TextStyle& style) {
  style_ = style;
  layoutDirty_ = true;
  Changed();
}
void Text::SetFontSize(float size) {
  style_.fontSize = size;
  layoutDirty_ = true;
  Changed();
}
void Text::SetAlignment(TextAnchor alignment) {
  style_.alignment = alignment;
  layoutDirty_ = true;
  Changed();
}
// The shadow reuses the same glyph positions at build time, so the layout stays valid.
void Text::SetShadow(Color color, Vec2 offset) {
  hasShadow_ = true;
  shadowColor_ = color;
  shadowOffset_ = offset;
  Changed();
}
void Text::ClearShadow() {
  hasShadow_ = false;
  Changed();
}

void Text::EnsureLayout(Vec2 size) const {
  // The size is compared too, because the owner can be resized without any setter here being
  // called.
  if (!layoutDirty_ && size == laidOutSize_) return;
  if (font_) {
    LayoutText(*font_, text_, style_, size, layout_);
  } else {
    layout_.Clear();
  }
  laidOutSize_ = size;
  layoutDirty_ = false;
}

const TextLayout& Text::Layout() const {
  EnsureLayout(Owner().LocalRect().Size());
  return layout_;
}

float Text::PreferredWidth() const { return font_ ? MeasureWidth(*font_, text_, style_.fontSize) : 0.0f; }

void Text::Build(MeshBuilder& mesh, const Rect& rect, float scale, float alpha) const {
  if (!font_ || text_.empty()) return;
  EnsureLayout(Owner().LocalRect().Size());
  const Texture* atlas = font_->Atlas().get();
  auto emit = [&](Color c, Vec2 offset) {
    c.a *= alpha;
    if (c.a <= 0) return;
    uint32_t rgba = PackColor(c);
    for (const PlacedGlyph& g : layout_.glyphs) {
      // With rect.x at 100, a glyph at 10 and a scale of 2, the quad starts at 120. The shadow
      // offset is scaled the same way.
      Rect q{rect.x + (g.box.x + offset.x) * scale, rect.y + (g.box.y + offset.y) * scale, g.box.width * scale,
             g.box.height * scale};
      mesh.Quad(atlas, q, g.uvMin, g.uvMax, rgba);
    }
  };
  // Added before the text so that the text is drawn over it.
  if (hasShadow_) emit(shadowColor_, shadowOffset_);
  emit(color_, {0, 0});
}

}  // namespace engine::ui
