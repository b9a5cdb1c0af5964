#pragma once
// Text on an element, laid out in the element's rectangle (see text_layout.h) and drawn from the
// font's atlas. An optional shadow (one offset copy) keeps titles legible over the 3D scene.
// Texts do not stop presses unless made raycast targets.

#include <string>
#include <string_view>

#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text_layout.h"

namespace engine::ui {

class Text : public Graphic {
 public:
  explicit Text(Element& owner);

  const std::string& GetText() const { return text_; }
  /// Nothing changes (and nothing is laid out again) when the text is the same.
  void SetText(std::string_view text);
  const FontPtr& GetFont() const { return font_; }
  void SetFont(FontPtr font);
  const TextStyle& Style() const { return style_; }
  void SetStyle(const TextStyle& style);
  void SetFontSize(float size);
  void SetAlignment(TextAnchor alignment);
  void SetShadow(Color color, Vec2 offset);
  void ClearShadow();

  /// The layout for the element's current rectangle (canvas units).
  const TextLayout& Layout() const;
  /// The width of the text on one line, canvas units.
  float PreferredWidth() const;

  void Build(MeshBuilder& mesh, const Rect& rect, float scale, float alpha) const override;

 private:
  void EnsureLayout(Vec2 size) const;

  std::string text_;
  FontPtr font_;
  TextStyle style_;
  bool hasShadow_ = false;
  Color shadowColor_{0, 0, 0, 0.5f};
  Vec2 shadowOffset_{3, -3};
  mutable TextLayout layout_;
  mutable Vec2 laidOutSize_{-1, -1};
  mutable bool layoutDirty_ = true;
};

}  // namespace engine::ui
