// Draws the race screens' pictures into content/ui/pictures: the countdown (3, 2, 1, GO), the
// racer face of the leader bar, the season bar's part, the leaderboard's crown and skull and the
// bar marker. Shapes are signed-distance functions sampled 4 x 4 per pixel; the countdown glyphs
// come from the title font, enlarged and sharpened, with an outline and a drop shadow.
//
//   draw_ui_pictures [--out DIR]
//
// Pictures that a panel tints (face, bar part) are drawn white with dark details, so a tint
// colours the white and leaves the details dark.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/render/texture.h"
#include "engine/ui/font.h"
#include "engine/ui/sprite_file.h"

namespace {

struct Rgba {
  float r, g, b, a;
};

class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w * h), Rgba{0, 0, 0, 0}) {}
  int W() const { return w_; }
  int H() const { return h_; }
  Rgba& At(int x, int y) { return px_[static_cast<size_t>(y * w_ + x)]; }

  /// Paints `color` over the canvas where `inside` (y down, pixel units) holds, 4 x 4 samples.
  void Fill(const std::function<float(float, float)>& sdf, Rgba color) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx)
            if (sdf(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4.0f,
                    static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4.0f) <= 0.0f)
              ++hits;
        Over(x, y, color, static_cast<float>(hits) / 16.0f);
      }
  }
  void Over(int x, int y, Rgba c, float coverage) {
    float a = c.a * coverage;
    if (a <= 0) return;
    Rgba& d = At(x, y);
    float out = a + d.a * (1 - a);
    d.r = (c.r * a + d.r * d.a * (1 - a)) / out;
    d.g = (c.g * a + d.g * d.a * (1 - a)) / out;
    d.b = (c.b * a + d.b * d.a * (1 - a)) / out;
    d.a = out;
  }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out;
    out.reserve(px_.size() * 4);
    auto q = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (const Rgba& p : px_) {
      out.push_back(q(p.r));
      out.push_back(q(p.g));
      out.push_back(q(p.b));
      out.push_back(q(p.a));
    }
    return out;
  }

 private:
  int w_, h_;
  std::vector<Rgba> px_;
};

float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

float RoundedBox(float x, float y, float cx, float cy, float hw, float hh, float r) {
  float qx = std::abs(x - cx) - (hw - r), qy = std::abs(y - cy) - (hh - r);
  return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Inside a convex polygon (either winding): negative inside, the distance to the nearest edge line.
float Polygon(float x, float y, const std::vector<std::pair<float, float>>& p) {
  float area = 0;
  for (size_t i = 0; i < p.size(); ++i)
    area += p[i].first * p[(i + 1) % p.size()].second - p[(i + 1) % p.size()].first * p[i].second;
  const float side = area > 0 ? 1.0f : -1.0f;
  float worst = -1e9f;
  for (size_t i = 0; i < p.size(); ++i) {
    auto [ax, ay] = p[i];
    auto [bx, by] = p[(i + 1) % p.size()];
    float ex = bx - ax, ey = by - ay, len = std::hypot(ex, ey);
    worst = std::max(worst, side * ((x - ax) * ey - (y - ay) * ex) / len);
  }
  return worst;
}

const Rgba kWhite{1, 1, 1, 1};
const Rgba kInk{0.12f, 0.12f, 0.2f, 1};

// A countdown picture: the text in the title font, `scale` times the font's base size, filled
// with a vertical gradient from `top` to `bottom`, a dark outline and a soft drop shadow.
Canvas CountdownPicture(const std::string& text, Rgba top, Rgba bottom) {
  auto font = engine::ui::Font::Title();
  const float scale = 4.5f;
  const int pad = 30;
  float width = 0;
  for (char ch : text) width += font->GetGlyph(static_cast<unsigned char>(ch)).advance;
  float ascent = font->Ascender(), descent = font->Descender();
  int w = static_cast<int>(width * scale) + 2 * pad, h = static_cast<int>((ascent - descent) * scale) + 2 * pad;
  // Glyph coverage at the picture's size (y down), bilinear from the atlas, then sharpened.
  std::vector<float> cover(static_cast<size_t>(w * h), 0.0f);
  const engine::Texture& atlas = *font->Atlas();
  float penX = 0;
  for (char ch : text) {
    const engine::ui::Glyph& g = font->GetGlyph(static_cast<unsigned char>(ch));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Position in base pixels relative to the pen, y up from the baseline.
        float bx = (static_cast<float>(x - pad) + 0.5f) / scale - penX;
        float by = ascent - (static_cast<float>(y - pad) + 0.5f) / scale;
        float u = (bx - g.left) / g.width, v = (g.top - by) / g.height;
        if (g.width <= 0 || u < 0 || u > 1 || v < 0 || v > 1) continue;
        float tx = g.uvMin.x + (g.uvMax.x - g.uvMin.x) * u, ty = g.uvMax.y - (g.uvMax.y - g.uvMin.y) * v;  // atlas rows run bottom up
        float fx = tx * static_cast<float>(atlas.Width()) - 0.5f, fy = ty * static_cast<float>(atlas.Height()) - 0.5f;
        int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
        float ax = fx - static_cast<float>(ix), ay = fy - static_cast<float>(iy);
        auto a = [&](int px, int py) {
          px = std::clamp(px, 0, atlas.Width() - 1);
          py = std::clamp(py, 0, atlas.Height() - 1);
          return atlas.GetPixel(px, py).a;
        };
        float c = (a(ix, iy) * (1 - ax) + a(ix + 1, iy) * ax) * (1 - ay) + (a(ix, iy + 1) * (1 - ax) + a(ix + 1, iy + 1) * ax) * ay;
        float& d = cover[static_cast<size_t>(y * w + x)];
        d = std::max(d, std::clamp((c - 0.5f) * 4.0f + 0.5f, 0.0f, 1.0f));
      }
    penX += g.advance;
  }
  // Outline: the largest coverage within a disc of `r` pixels.
  auto dilate = [&](int r) {
    std::vector<float> out(cover.size(), 0.0f);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float best = 0;
        for (int dy = -r; dy <= r; ++dy)
          for (int dx = -r; dx <= r; ++dx) {
            int sx = x + dx, sy = y + dy;
            if (sx < 0 || sy < 0 || sx >= w || sy >= h || dx * dx + dy * dy > r * r) continue;
            best = std::max(best, cover[static_cast<size_t>(sy * w + sx)]);
          }
        out[static_cast<size_t>(y * w + x)] = best;
      }
    return out;
  };
  std::vector<float> outline = dilate(12);
  Canvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int sy = y - 10;  // the shadow sits below the outline
      if (sy >= 0) c.Over(x, y, {0, 0, 0, 0.35f}, outline[static_cast<size_t>(sy * w + x)]);
      c.Over(x, y, kInk, outline[static_cast<size_t>(y * w + x)]);
      float t = static_cast<float>(y) / static_cast<float>(h);
      Rgba fill{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t, 1};
      c.Over(x, y, fill, cover[static_cast<size_t>(y * w + x)]);
    }
  return c;
}

Canvas Face() {
  Canvas c(96, 96);
  c.Fill([](float x, float y) { return Circle(x, y, 48, 48, 46); }, kInk);
  c.Fill([](float x, float y) { return Circle(x, y, 48, 48, 41); }, kWhite);
  c.Fill([](float x, float y) { return Circle(x, y, 35, 40, 6); }, kInk);
  c.Fill([](float x, float y) { return Circle(x, y, 61, 40, 6); }, kInk);
  // Smile: a ring cut to its lower half.
  c.Fill([](float x, float y) { return std::max(std::abs(Circle(x, y, 48, 52, 17)) - 3.5f, 56 - y); }, kInk);
  return c;
}

Canvas BarPart() {
  Canvas c(128, 44);
  c.Fill([](float x, float y) { return RoundedBox(x, y, 64, 22, 63, 21, 14); }, kWhite);
  return c;
}

Canvas Crown() {
  Canvas c(84, 66);
  // Three spikes with balls on a band; the ink outline is the same shape grown by 4 pixels.
  auto crown = [](float x, float y) {
    float d = RoundedBox(x, y, 42, 50, 30, 9, 2);
    d = std::min(d, Polygon(x, y, {{10, 20}, {32, 42}, {10, 42}}));
    d = std::min(d, Polygon(x, y, {{42, 12}, {56, 42}, {28, 42}}));
    d = std::min(d, Polygon(x, y, {{74, 20}, {74, 42}, {52, 42}}));
    for (float bx : {10.0f, 42.0f, 74.0f}) d = std::min(d, Circle(x, y, bx, bx == 42.0f ? 10.0f : 18.0f, 5));
    return d;
  };
  c.Fill([&](float x, float y) { return crown(x, y) - 4; }, kInk);
  c.Fill(crown, Rgba{1.0f, 0.78f, 0.15f, 1});
  return c;
}

Canvas Skull() {
  Canvas c(72, 72);
  c.Fill([](float x, float y) { return std::min(Circle(x, y, 36, 30, 27), RoundedBox(x, y, 36, 54, 16, 14, 5)); }, kInk);
  c.Fill([](float x, float y) { return std::min(Circle(x, y, 36, 30, 23), RoundedBox(x, y, 36, 54, 12, 10, 3)); }, kWhite);
  c.Fill([](float x, float y) { return Circle(x, y, 26, 32, 7); }, kInk);
  c.Fill([](float x, float y) { return Circle(x, y, 46, 32, 7); }, kInk);
  c.Fill([](float x, float y) { return Polygon(x, y, {{36, 40}, {40, 48}, {32, 48}}); }, kInk);
  return c;
}

Canvas Triangle() {
  Canvas c(48, 40);
  c.Fill([](float x, float y) { return Polygon(x, y, {{2, 2}, {46, 2}, {24, 38}}); }, kInk);
  c.Fill([](float x, float y) { return Polygon(x, y, {{8, 5}, {40, 5}, {24, 31}}); }, kWhite);
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = engine::Assets::Path("ui/pictures");
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else {
      std::fputs("usage: draw_ui_pictures [--out DIR]\n  --out DIR  folder to write the PNG files to (default: content/ui/pictures)\n",
                 stderr);
      return 2;
    }
  }
  const Rgba yellow{1.0f, 0.9f, 0.3f, 1}, orange{1.0f, 0.55f, 0.1f, 1};
  const Rgba lime{0.6f, 1.0f, 0.35f, 1}, green{0.15f, 0.75f, 0.2f, 1};
  struct Picture {
    const char* name;
    Canvas canvas;
  };
  std::vector<Picture> pictures;
  pictures.push_back({"countdown_3", CountdownPicture("3", yellow, orange)});
  pictures.push_back({"countdown_2", CountdownPicture("2", yellow, orange)});
  pictures.push_back({"countdown_1", CountdownPicture("1", yellow, orange)});
  pictures.push_back({"countdown_go", CountdownPicture("GO!", lime, green)});
  pictures.push_back({"face", Face()});
  pictures.push_back({"bar_part", BarPart()});
  pictures.push_back({"crown", Crown()});
  pictures.push_back({"skull", Skull()});
  pictures.push_back({"triangle", Triangle()});
  int failed = 0;
  for (const Picture& p : pictures) {
    std::string path = out + "/" + p.name + ".png";
    if (engine::ui::WriteRgbaPng(path, p.canvas.W(), p.canvas.H(), p.canvas.Bytes()))
      std::printf("draw_ui_pictures: %s (%d x %d)\n", path.c_str(), p.canvas.W(), p.canvas.H());
    else
      ++failed;
  }
  return failed ? 1 : 0;
}
