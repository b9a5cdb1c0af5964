/*
 * Lets the user choose a colour as hue, saturation and value with a square, a bar and a preview.
 * Pointer input passes through MoveTo and SetColor converts from RGB, and both end in SetHsv,
 * which stores the clamped values and has Show bring the child elements into line. OnAttached
 * builds those children; until then their pointers are tested before use, so a colour can be set
 * earlier. HSV is the state kept, since RGB cannot hold the hue of a grey.
 */
#include "engine/ui/color_picker.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/element.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/mesh_builder.h"

namespace engine::ui {

// The square at one hue: white at the top left, the pure hue at the top right, black along the
// bottom. A grid of quads with the exact colour at every corner keeps the drawn gradient within
// a few steps of the true one (a single quad would be split along one diagonal).
class SaturationValueGraphic : public Graphic {
 public:
  using Graphic::Graphic;
  void SetHue(float hue) {
    // Show passes the hue on every change, so this spares the mesh a rebuild when only saturation
    // or value moved.
    if (hue == hue_) return;
    hue_ = hue;
    LookChanged();  // only the quads' colours change, not the layout
  }
  void Build(MeshBuilder& mesh, const Rect& r, float, float alpha) const override {
    constexpr int kCells = 8;
    auto at = [&](int i, int j) {
      float s = static_cast<float>(i) / kCells, v = static_cast<float>(j) / kCells;
      return UiVertex{r.x + s * r.width, r.y + v * r.height, 0, 0, PackColor(HsvToRgb({hue_, s, v}, alpha))};
    };
    for (int j = 0; j < kCells; ++j)
      for (int i = 0; i < kCells; ++i) {
        // Neighbouring cells compute their shared corners from the same i and j, so colours meet
        // without a seam.
        const UiVertex q[4] = {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)};
        mesh.Quad(nullptr, q);
      }
  }

 private:
  float hue_ = 0;
};

// Six bands between the primary and secondary colours; linear blending between neighbours at
// full saturation and value is exactly the hue circle.
class HueGraphic : public Graphic {
 public:
  using Graphic::Graphic;
  // Band k runs from hue k/6 to (k+1)/6, starting at r.y. The last ends at hue 1, which is the
  // same red as hue 0.
  void Build(MeshBuilder& mesh, const Rect& r, float, float alpha) const override {
    for (int k = 0; k < 6; ++k) {
      float y0 = r.y + r.height * static_cast<float>(k) / 6, y1 = r.y + r.height * static_cast<float>(k + 1) / 6;
      uint32_t c0 = PackColor(HsvToRgb({static_cast<float>(k) / 6, 1, 1}, alpha));
      uint32_t c1 = PackColor(HsvToRgb({static_cast<float>(k + 1) / 6, 1, 1}, alpha));
      const UiVertex q[4] = {{r.x, y0, 0, 0, c0}, {r.x, y1, 0, 0, c1}, {r.XMax(), y1, 0, 0, c1}, {r.XMax(), y0, 0, 0, c0}};
      mesh.Quad(nullptr, q);
    }
  }
};

// The largest channel picks the third of the hue circle, and the difference of the other two gives
// the offset within it. For (1, 0, 0.5) the offset is -0.5, which becomes -0.083 after the
// division by 6 and wraps to 0.917.
Hsv RgbToHsv(Color c) {
  const float max = std::max({c.r, c.g, c.b}), min = std::min({c.r, c.g, c.b});
  const float d = max - min;
  Hsv out{0, max > 0 ? d / max : 0, max};
  // A grey has no hue; leaving here with 0 also avoids dividing by zero below.
  if (d <= 0) return out;
  float h;
  if (max == c.r) {
    h = (c.g - c.b) / d;
  } else if (max == c.g) {
    h = 2 + (c.b - c.r) / d;
  } else {
    h = 4 + (c.r - c.g) / d;
  }
  h /= 6;
  out.h = h < 0 ? h + 1 : h;
  return out;
}

Color HsvToRgb(Hsv hsv, float alpha) {
  const float h = std::clamp(hsv.h, 0.0f, 1.0f) * 6, s = std::clamp(hsv.s, 0.0f, 1.0f), v = std::clamp(hsv.v, 0.0f, 1.0f);
  // Hue 1 gives h = 6, which would be a seventh sector; held at 5 with f = 1 it yields the same
  // red as hue 0.
  const int sector = std::min(static_cast<int>(h), 5);
  const float f = h - static_cast<float>(sector);
  // p is the lowest channel, q falls across the sector and t rises. Hue 0.25 at full saturation
  // and value gives sector 1 and f = 0.5, so q = 0.5 and the result is (0.5, 1, 0).
  const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (sector) {
    case 0: return {v, t, p, alpha};
    case 1: return {q, v, p, alpha};
    case 2: return {p, v, t, alpha};
    case 3: return {p, q, v, alpha};
    case 4: return {t, p, v, alpha};
    default: return {v, p, q, alpha};
  }
}

void ColorPicker::OnAttached() {
  Element& e = Owner();
  square_ = &e.AddChild("saturationValue");
  square_->SetAnchors({0, 0.18f}, {0.82f, 1});
  square_->SetSizeDelta({0, 0});
  squareGraphic_ = &square_->AddGraphic<SaturationValueGraphic>();

  squareHandle_ = &square_->AddChild("handle");
  squareHandle_->SetSizeDelta({52, 52});
  squareHandle_->AddImage().SetSprite(BuiltInSprite("Circle"));
  // Children are hit before their parent, so otherwise a raycast over the handle would find it
  // instead of the square.
  squareHandle_->GetImage()->SetRaycastTarget(false);
  Element& fill = squareHandle_->AddChild("fill");
  fill.SetTransform(RectTransform::Stretch(8));
  handleFill_ = &fill.AddImage();
  handleFill_->SetSprite(BuiltInSprite("Circle"));
  handleFill_->SetRaycastTarget(false);

  bar_ = &e.AddChild("hue");
  bar_->SetAnchors({0.86f, 0.18f}, {1, 1});
  bar_->SetSizeDelta({0, 0});
  bar_->AddGraphic<HueGraphic>();
  barHandle_ = &bar_->AddChild("handle");
  barHandle_->SetSizeDelta({16, 14});
  Image& bh = barHandle_->AddImage();
  bh.SetSprite(BuiltInSprite("Rounded"));
  bh.SetType(ImageType::Sliced);
  bh.SetRaycastTarget(false);

  Element& preview = e.AddChild("preview");
  preview.SetAnchors({0, 0}, {1, 0.13f});
  preview.SetSizeDelta({0, 0});
  preview_ = &preview.AddImage();
  preview_->SetSprite(BuiltInSprite("Rounded"));
  preview_->SetType(ImageType::Sliced);
  Show();
}

void ColorPicker::SetColor(Color color, bool notify) {
  Hsv next = RgbToHsv(color);
  // Black carries no saturation and grey no hue, so the present ones are kept and the handles do
  // not jump to 0. The next line tests the value as well, because a black may just have been given
  // a nonzero saturation.
  if (next.v <= 0) next.s = hsv_.s;
  if (next.s <= 0 || next.v <= 0) next.h = hsv_.h;
  alpha_ = color.a;
  SetHsv(next, notify);
}

void ColorPicker::SetHsv(Hsv hsv, bool notify) {
  hsv = {std::clamp(hsv.h, 0.0f, 1.0f), std::clamp(hsv.s, 0.0f, 1.0f), std::clamp(hsv.v, 0.0f, 1.0f)};
  const Color before = CurrentColor();
  hsv_ = hsv;
  Show();
  // Colours are compared, not HSV values: at saturation 0 a new hue moves the bar's handle but
  // leaves HsvToRgb's result unchanged.
  if (notify && !(CurrentColor() == before)) onValueChanged.Invoke(CurrentColor());
}

void ColorPicker::Show() {
  if (squareGraphic_) squareGraphic_->SetHue(hsv_.h);
  // Both anchors are the same point, so the handle follows the square when it is resized and needs
  // no new placement.
  if (squareHandle_) squareHandle_->SetAnchors({hsv_.s, hsv_.v}, {hsv_.s, hsv_.v});
  if (barHandle_) barHandle_->SetAnchors({0, hsv_.h}, {1, hsv_.h});
  const Color opaque = HsvToRgb(hsv_);
  if (handleFill_) handleFill_->SetColor(opaque);
  if (preview_) preview_->SetColor(opaque);
}

// The press alone decides which part a drag controls. Pressing elsewhere, or while not
// interactable, leaves None, and MoveTo then ignores the drags that follow.
void ColorPicker::OnPointerDown(const PointerData& e) {
  dragging_ = Part::None;
  if (!Owner().Interactable()) return;
  if (square_ && square_->ScreenRect().Contains(e.position)) {
    dragging_ = Part::Square;
  } else if (bar_ && bar_->ScreenRect().Contains(e.position)) {
    dragging_ = Part::Bar;
  }
  MoveTo(dragging_, e.position);
}

void ColorPicker::OnDrag(const PointerData& e) {
  if (Owner().Interactable()) MoveTo(dragging_, e.position);
}

void ColorPicker::MoveTo(Part part, Vec2 screen) {
  const Element* target = part == Part::Square ? square_ : part == Part::Bar ? bar_ : nullptr;
  if (!target) return;
  const Rect r = target->ScreenRect();
  if (r.width <= 0 || r.height <= 0) return;
  // Clamping lets a drag continue beyond the edge: with the part at x = 100 and 200 wide, a
  // pointer at 150 gives 0.25 and one at 400 gives 1.
  const float x = std::clamp((screen.x - r.x) / r.width, 0.0f, 1.0f);
  const float y = std::clamp((screen.y - r.y) / r.height, 0.0f, 1.0f);
  Hsv next = hsv_;
  if (part == Part::Square) {
    next.s = x;
    next.v = y;
  } else {
    next.h = y;
  }
  SetHsv(next);
}

}  // namespace engine::ui
