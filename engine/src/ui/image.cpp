/*
 * Turns an image's sprite, colour and mode into quads for the mesh builder. The setters only store
 * values and report upwards: Changed asks the owner for a new layout, LookChanged only for a new
 * mesh, which suffices for colour and fill amount. Build is the entry for drawing; it applies the
 * inherited alpha and then chooses between a plain quad, nine slices and a partial fill.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/element.h"
#include "engine/ui/mesh_builder.h"

namespace engine::ui {

void Graphic::SetColor(Color color) {
  // Controls reapply their colour on each press and release; an equal colour must not cause a new
  // mesh.
  if (color_ == color) return;
  color_ = color;
  LookChanged();
}

void Graphic::Changed() const { owner_.Invalidate(); }
void Graphic::LookChanged() const { owner_.InvalidateMesh(); }

Image::Image(Element& owner) : Graphic(owner) {}

void Image::SetSprite(SpritePtr sprite) {
  if (sprite_ == sprite) return;
  sprite_ = std::move(sprite);
  Changed();
}
void Image::SetType(ImageType type) {
  type_ = type;
  Changed();
}
void Image::SetFillMethod(FillMethod method) {
  fillMethod_ = method;
  Changed();
}
void Image::SetFillOrigin(FillOrigin origin) {
  fillOrigin_ = origin;
  Changed();
}
void Image::SetFillAmount(float amount) {
  // Clamped before the comparison, so setting 1.2 on a full image changes nothing.
  amount = std::clamp(amount, 0.0f, 1.0f);
  if (amount == fillAmount_) return;
  fillAmount_ = amount;
  LookChanged();
}
void Image::SetNativeSize() {
  // This gives the sprite's size only while the anchors coincide; with stretched anchors sizeDelta
  // is added to the span.
  if (sprite_) Owner().SetSizeDelta(sprite_->size);
}

void Image::Build(MeshBuilder& mesh, const Rect& rect, float scale, float alpha) const {
  Color c = color_;
  c.a *= alpha;
  if (c.a <= 0.0f) return;
  uint32_t rgba = PackColor(c);
  if (type_ == ImageType::Sliced && sprite_) {
    BuildSliced(mesh, rect, scale, rgba);
  } else if (type_ == ImageType::Filled) {
    BuildFilled(mesh, rect, rgba);
  } else {
    // Also reached by a sliced image without a sprite, which has no borders to slice. Without a
    // sprite the quad has a null texture and takes its colour alone.
    const Texture* t = sprite_ ? sprite_->texture.get() : nullptr;
    mesh.Quad(t, rect, sprite_ ? sprite_->uvMin : Vec2{0, 0}, sprite_ ? sprite_->uvMax : Vec2{1, 1}, rgba);
  }
}

// Nine quads: the corners keep the sprite's border size (in canvas units), the edges stretch
// along one axis, the middle along both. Borders shrink together when the rectangle is smaller.
void Image::BuildSliced(MeshBuilder& mesh, const Rect& r, float scale, uint32_t rgba) const {
  const Sprite& s = *sprite_;
  float k = scale / s.pixelsPerUnit;
  float l = s.border.left * k, rt = s.border.right * k, b = s.border.bottom * k, t = s.border.top * k;
  // Both borders shrink by the same factor: 20 and 20 in a width of 30 give 0.75, so 15 each and
  // no middle. The test for a positive sum avoids dividing by zero.
  float fx = (l + rt) > r.width && l + rt > 0 ? r.width / (l + rt) : 1.0f;
  float fy = (b + t) > r.height && b + t > 0 ? r.height / (b + t) : 1.0f;
  l *= fx;
  rt *= fx;
  b *= fy;
  t *= fy;
  const float xs[4] = {r.x, r.x + l, r.XMax() - rt, r.XMax()};
  const float ys[4] = {r.y, r.y + b, r.YMax() - t, r.YMax()};
  Vec2 uvSize = s.uvMax - s.uvMin;
  // Texture borders use the sprite's own sizes, not the shrunk ones, so a tight corner is squeezed
  // rather than cropped: a border of 8 in a sprite 32 wide takes a quarter of the u span.
  const float us[4] = {s.uvMin.x, s.uvMin.x + uvSize.x * s.border.left / s.size.x,
                       s.uvMax.x - uvSize.x * s.border.right / s.size.x, s.uvMax.x};
  const float vs[4] = {s.uvMin.y, s.uvMin.y + uvSize.y * s.border.bottom / s.size.y,
                       s.uvMax.y - uvSize.y * s.border.top / s.size.y, s.uvMax.y};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      Rect q{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
      if (q.width <= 0 || q.height <= 0) continue;
      mesh.Quad(s.texture.get(), q, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, rgba);
    }
}

void Image::BuildFilled(MeshBuilder& mesh, const Rect& r, uint32_t rgba) const {
  if (fillAmount_ <= 0.0f) return;
  const Texture* tex = sprite_ ? sprite_->texture.get() : nullptr;
  Vec2 uv0 = sprite_ ? sprite_->uvMin : Vec2{0, 0}, uv1 = sprite_ ? sprite_->uvMax : Vec2{1, 1};
  // Maps a point of the rectangle to its place in the sprite, so a partial fill uncovers the
  // picture instead of squeezing it.
  auto uvAt = [&](float x, float y) {
    float fx = r.width > 0 ? (x - r.x) / r.width : 0, fy = r.height > 0 ? (y - r.y) / r.height : 0;
    return Vec2{uv0.x + (uv1.x - uv0.x) * fx, uv0.y + (uv1.y - uv0.y) * fy};
  };
  if (fillMethod_ == FillMethod::Horizontal || fillMethod_ == FillMethod::Vertical) {
    Rect q = r;
    if (fillMethod_ == FillMethod::Horizontal) {
      q.width = r.width * fillAmount_;
      // Any origin other than Right fills from the left. At width 200 and fill 0.25, Right starts
      // the quad at x + 150.
      if (fillOrigin_ == FillOrigin::Right) q.x = r.XMax() - q.width;
    } else {
      q.height = r.height * fillAmount_;
      if (fillOrigin_ == FillOrigin::Top) q.y = r.YMax() - q.height;
    }
    mesh.Quad(tex, q, uvAt(q.x, q.y), uvAt(q.XMax(), q.YMax()), rgba);
    return;
  }
  // A clockwise sweep from the origin, as triangles (quads with a repeated corner) between the
  // centre and the boundary; the boundary is split at the edge midpoints and the corners so that
  // each piece lies along one half-edge.
  Vec2 c = r.Center();
  float hw = r.width * 0.5f, hh = r.height * 0.5f;
  if (hw <= 0 || hh <= 0) return;
  float start = fillOrigin_ == FillOrigin::Top ? 0.0f : fillOrigin_ == FillOrigin::Right ? 90.0f
                : fillOrigin_ == FillOrigin::Bottom ? 180.0f : 270.0f;
  auto boundary = [&](float deg) {  // clockwise from straight up
    float a = deg * kDeg2Rad;
    float dx = std::sin(a), dy = std::cos(a);
    // The ray from the centre ends at the nearer of the vertical and horizontal sides. The huge
    // value stands for a side the ray runs parallel to, which it never meets.
    float t = std::min(std::abs(dx) > 1e-6f ? hw / std::abs(dx) : 1e30f, std::abs(dy) > 1e-6f ? hh / std::abs(dy) : 1e30f);
    return Vec2{c.x + dx * t, c.y + dy * t};
  };
  // Width comes first because angles count from up: a 100 by 50 box gives atan2(50, 25), about
  // 63.4 degrees, and a square gives 45.
  float corner = std::atan2(hw, hh) * kRad2Deg;  // angle of the top-right corner from up
  const float marks[9] = {0, corner, 90, 180 - corner, 180, 180 + corner, 270, 360 - corner, 360};
  float sweep = fillAmount_ * 360.0f;
  // Boundary marks in the sweep's frame, sorted: the start plus every mark after it.
  float pts[10];
  int n = 0;
  pts[n++] = 0.0f;
  for (int i = 0; i < 8; ++i) {
    // Adding 720 keeps the fmod argument positive. From the right (start 90) the mark 180 becomes
    // 90 and the mark 0 becomes 270; the start itself becomes 0 and is skipped, as pts[0] already
    // holds it.
    float rel = std::fmod(marks[i] - start + 720.0f, 360.0f);
    if (rel <= 0.0f) continue;
    int j = n++;  // insertion keeps the marks in order
    for (; j > 1 && pts[j - 1] > rel; --j) pts[j] = pts[j - 1];
    pts[j] = rel;
  }
  pts[n++] = 360.0f;
  // The last piece is cut at the sweep: on a square, fill 0.3 is 108 degrees and gives the pieces
  // 0-45, 45-90 and 90-108.
  for (int i = 0; i + 1 < n && pts[i] < sweep; ++i) {
    float b0 = pts[i], b1 = std::min(pts[i + 1], sweep);
    Vec2 p0 = boundary(start + b0), p1 = boundary(start + b1);
    Vec2 u0 = uvAt(c.x, c.y), u1 = uvAt(p0.x, p0.y), u2 = uvAt(p1.x, p1.y);
    UiVertex v[4] = {{c.x, c.y, u0.x, u0.y, rgba}, {p0.x, p0.y, u1.x, u1.y, rgba}, {p1.x, p1.y, u2.x, u2.y, rgba},
                     {p1.x, p1.y, u2.x, u2.y, rgba}};
    mesh.Quad(tex, v);
  }
}

}  // namespace engine::ui
