/*
 * Builds a closed block that follows a spline. BuildTrackStripMesh limits the stretch to the
 * track, cuts it into evenly spaced cross-sections and joins neighbours with top, bottom and side
 * quads before capping both ends. StripBuilder gives each quad its own four vertices, so edges
 * between faces stay sharp.
 */
#include "levels/track_strip.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using engine::Vec2;
using engine::Vec3;

struct Section {
  Vec3 left, right;  // top corners
  Vec3 across;       // unit, to the right
  Vec3 along;        // unit, horizontal
  float distance;
};

Section SectionAt(const engine::Spline& track, const TrackStripShape& s, float distance) {
  engine::SplineSample sample = track.Evaluate(track.PercentAtDistance(distance));
  Vec3 along{sample.direction.x, 0, sample.direction.z};
  // The slope is dropped to keep the cross-section upright. A track running almost straight up
  // leaves nothing to normalise, so +z stands in.
  along = along.SqrMagnitude() > 1e-8f ? along.Normalized() : Vec3{0, 0, 1};
  Vec3 across{along.z, 0, -along.x};  // forward turned 90 degrees to the right
  Vec3 centre = sample.position + across * s.offset + Vec3{0, s.top, 0};
  return {centre - across * (s.width * 0.5f), centre + across * (s.width * 0.5f), across, along, distance};
}

class StripBuilder {
 public:
  // The corners must go round the outline in order, in either sense, since Tri settles the
  // winding. `a` takes uvA, `c` takes uvC, and the other two mix them.
  void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n, Vec2 uvA, Vec2 uvC) {
    uint32_t base = static_cast<uint32_t>(v_.size());
    v_.push_back({a, n, uvA});
    v_.push_back({b, n, {uvC.x, uvA.y}});
    v_.push_back({c, n, uvC});
    v_.push_back({d, n, {uvA.x, uvC.y}});
    Tri(base, base + 1, base + 2);
    Tri(base, base + 2, base + 3);
  }
  // Moves the arrays into the mesh, so the builder is spent after this call.
  std::shared_ptr<engine::Mesh> Build() { return std::make_shared<engine::Mesh>("track strip", std::move(v_), std::move(i_)); }

 private:
  // Clockwise seen from the side the normal faces, as the renderer wants its front faces.
  void Tri(uint32_t a, uint32_t b, uint32_t c) {
    Vec3 face = engine::Cross(v_[b].position - v_[a].position, v_[c].position - v_[a].position);
    // A face pointing against its normal has two corners swapped, which reverses its winding.
    if (engine::Dot(face, v_[a].normal) < 0) std::swap(b, c);
    i_.insert(i_.end(), {a, b, c});
  }
  std::vector<engine::Vertex> v_;
  std::vector<uint32_t> i_;
};

}  // namespace

std::shared_ptr<engine::Mesh> BuildTrackStripMesh(const engine::Spline& track, const TrackStripShape& shape) {
  float length = track.CalculateLength();
  float from = std::clamp(shape.from, 0.0f, length);
  float to = shape.to < 0.0f ? length : std::clamp(shape.to, 0.0f, length);
  if (to - from < 1e-3f || shape.width <= 0.0f || shape.height <= 0.0f) return nullptr;
  // Rounding up keeps each step within the limit: 1.1 m gives 5 steps of 0.22 m, bounded by 6
  // sections.
  int steps = std::max(1, static_cast<int>(std::ceil((to - from) / kTrackStripStep)));
  std::vector<Section> sections;
  for (int i = 0; i <= steps; ++i) sections.push_back(SectionAt(track, shape, from + (to - from) * i / steps));

  StripBuilder b;
  const Vec3 down{0, -shape.height, 0};
  for (size_t i = 0; i + 1 < sections.size(); ++i) {
    const Section& p = sections[i];
    const Section& q = sections[i + 1];
    // On the top and bottom, u crosses the band and v is the distance along the track, so the
    // texture runs on from one piece to the next.
    Vec2 uv0{0, p.distance}, uv1{1, q.distance};
    b.Quad(p.left, p.right, q.right, q.left, {0, 1, 0}, uv0, uv1);
    b.Quad(p.left + down, p.right + down, q.right + down, q.left + down, {0, -1, 0}, uv0, uv1);
    // Side normals average the two sections', so the curved wall shades smoothly.
    Vec3 right = (p.across + q.across).Normalized();
    b.Quad(p.right, q.right, q.right + down, p.right + down, right, uv0, uv1);
    b.Quad(p.left, q.left, q.left + down, p.left + down, right * -1.0f, uv0, uv1);
  }
  const Section& s = sections.front();
  const Section& e = sections.back();
  // The caps face outwards, backwards at the start and forwards at the end.
  b.Quad(s.left, s.right, s.right + down, s.left + down, s.along * -1.0f, {0, 0}, {1, 1});
  b.Quad(e.left, e.right, e.right + down, e.left + down, e.along, {0, 0}, {1, 1});
  return b.Build();
}
