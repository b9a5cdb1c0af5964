/*
 * Builds the stock meshes: box, sphere, capsule, cylinder, wedge, quad, plane, ramp and rope
 * segment. Each shape fills a Builder with vertices and triangles, round ones by sweeping a
 * profile about the y axis, and Build then corrects the winding and hands the arrays to a new
 * Mesh. Shapes without parameters are built on the first call and shared afterwards, while those
 * with parameters give a new mesh per call.
 */
#include "engine/render/primitives.h"

#include <algorithm>

namespace engine {
namespace {

// Collects the vertices and indices of one shape. Corners are not merged, so faces that meet at an
// edge can keep their own normals and the edge stays sharp.
struct Builder {
  std::vector<Vertex> v;
  std::vector<uint32_t> i;

  uint32_t Add(Vec3 p, Vec3 n, Vec2 uv) {
    v.push_back({p, n, uv});
    return static_cast<uint32_t>(v.size() - 1);
  }
  void Tri(uint32_t a, uint32_t b, uint32_t c) { i.insert(i.end(), {a, b, c}); }
  /// Corners in order around the quad; uvs (0,0) (1,0) (1,1) (0,1).
  void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    // Four new vertices and two triangles that share the diagonal from a to c.
    uint32_t ia = Add(a, n, {0, 0}), ib = Add(b, n, {1, 0}), ic = Add(c, n, {1, 1}), id = Add(d, n, {0, 1});
    Tri(ia, ib, ic);
    Tri(ia, ic, id);
  }
  /// Makes every triangle run clockwise seen from the side its vertex normals face, so that shapes
  /// can be written down without minding the corner order.
  void FixWinding() {
    for (size_t t = 0; t + 2 < i.size(); t += 3) {
      const Vertex &a = v[i[t]], &b = v[i[t + 1]], &c = v[i[t + 2]];
      Vec3 face = Cross(b.position - a.position, c.position - a.position);
      // The summed normals stand for the outer side, which also works on curved shapes where the
      // three differ. A triangle without area has a zero cross product and is left alone.
      if (Dot(face, a.normal + b.normal + c.normal) < 0) std::swap(i[t + 1], i[t + 2]);
    }
  }
  std::shared_ptr<Mesh> Build(std::string name) {
    FixWinding();
    // Moves both arrays out, so a Builder is good for one Build.
    return std::make_shared<Mesh>(std::move(name), std::move(v), std::move(i));
  }
};

/// A profile (radius, height, and the profile's normal in the radius-height plane) swept about y.
struct ProfilePoint {
  float r, y, nr, ny;
};
// Sweeps the profile into one ring of vertices per point and joins neighbouring rings with quads.
// The profile needs at least two points, as v is divided by their number less one. The profile may
// run up or down, since FixWinding turns the triangles later.
void Lathe(Builder& b, const std::vector<ProfilePoint>& profile, int sides, float vScale = 1.0f) {
  uint32_t base = static_cast<uint32_t>(b.v.size());
  for (size_t p = 0; p < profile.size(); ++p) {
    // The last vertex of a ring repeats the position of the first but has u = 1 instead of 0;
    // without it the texture would run backwards across the last side.
    for (int s = 0; s <= sides; ++s) {
      float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(sides);
      float ca = std::cos(a), sa = std::sin(a);
      const ProfilePoint& q = profile[p];
      b.Add({q.r * ca, q.y, q.r * sa}, Vec3{q.nr * ca, q.ny, q.nr * sa}.Normalized(),
            {static_cast<float>(s) / static_cast<float>(sides),
             vScale * static_cast<float>(p) / static_cast<float>(profile.size() - 1)});
    }
  }
  const uint32_t row = static_cast<uint32_t>(sides + 1);
  for (uint32_t p = 0; p + 1 < profile.size(); ++p)
    for (uint32_t s = 0; s < static_cast<uint32_t>(sides); ++s) {
      // `a` and `c` are the same corner on neighbouring rings. With 24 sides a row is 25 long, so
      // for p = 1, s = 2 they are base + 27 and base + 52, and the triangles are (27, 28, 53) and
      // (27, 53, 52) from base.
      uint32_t a = base + p * row + s, c = a + row;
      b.Tri(a, a + 1, c + 1);
      b.Tri(a, c + 1, c);
    }
}

// Closes a round end with a fan about a centre vertex. It adds its own rim with the normal along
// y, because sharing the wall's vertices would shade the edge as if it were round. With 24 sides
// that makes 26 vertices and 24 triangles.
void Cap(Builder& b, float y, float r, int sides, float ny) {
  uint32_t centre = b.Add({0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
  uint32_t first = static_cast<uint32_t>(b.v.size());
  for (int s = 0; s <= sides; ++s) {
    float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(sides);
    b.Add({r * std::cos(a), y, r * std::sin(a)}, {0, ny, 0}, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
  }
  for (uint32_t s = 0; s < static_cast<uint32_t>(sides); ++s) b.Tri(centre, first + s, first + s + 1);
}

/// Quarter circle from the equator (t = 0) to the pole (t = 1), above (up) or below.
void HemisphereProfile(std::vector<ProfilePoint>& out, float centreY, float r, bool up, int rings, bool fromPole) {
  for (int k = 0; k <= rings; ++k) {
    // Walking from the pole turns the order round, so that a lower half followed by an upper half
    // makes one profile from bottom to top.
    int j = fromPole ? rings - k : k;
    float t = static_cast<float>(j) / static_cast<float>(rings) * kPi * 0.5f;
    // The sine and cosine serve as the normal too: on a circle it points straight away from the
    // centre.
    float sy = up ? std::sin(t) : -std::sin(t);
    out.push_back({r * std::cos(t), centreY + r * sy, std::cos(t), sy});
  }
}

std::shared_ptr<Mesh> MakeBox() {
  Builder b;
  const float h = 0.5f;
  // Every face has four vertices of its own, 24 in all, which gives it a flat normal and the full
  // texture.
  b.Quad({-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, -1});
  b.Quad({h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}, {0, 0, 1});
  b.Quad({-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-1, 0, 0});
  b.Quad({h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}, {1, 0, 0});
  b.Quad({-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}, {0, 1, 0});
  b.Quad({-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, {0, -1, 0});
  return b.Build("Box");
}

std::shared_ptr<Mesh> MakeSphere(int rings, int sides) {
  Builder b;
  std::vector<ProfilePoint> prof;
  HemisphereProfile(prof, 0, 0.5f, false, rings, true);
  prof.pop_back();  // the equator is the first point of the upper half
  HemisphereProfile(prof, 0, 0.5f, true, rings, false);
  Lathe(b, prof, sides);
  return b.Build("Sphere");
}

std::shared_ptr<Mesh> MakeCapsule(int rings, int sides) {
  Builder b;
  std::vector<ProfilePoint> prof;
  // Both equators stay in the profile, at y = -0.5 and y = 0.5, and the quads between those two
  // rings form the straight wall. With the caps of radius 0.5 the capsule reaches from -1 to 1.
  HemisphereProfile(prof, -0.5f, 0.5f, false, rings, true);
  HemisphereProfile(prof, 0.5f, 0.5f, true, rings, false);
  Lathe(b, prof, sides);
  return b.Build("Capsule");
}

std::shared_ptr<Mesh> MakeCylinder(int sides) {
  // Clamped here because the public overload passes its argument straight through.
  sides = std::clamp(sides, 3, 64);
  Builder b;
  // Two points with the same outward normal make the open wall, 2 high; the caps close it.
  Lathe(b, {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, sides);
  Cap(b, 1, 0.5f, sides, 1);
  Cap(b, -1, 0.5f, sides, -1);
  return b.Build("Cylinder");
}

std::shared_ptr<Mesh> MakeWedge() {
  Builder b;
  const float h = 0.5f;
  b.Quad({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
  b.Quad({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
  // Perpendicular to the slanted face, which rises from the lower edge at z = -0.5 to the upper
  // edge at z = 0.5.
  Vec3 slope = Vec3{0, 1, -1}.Normalized();
  b.Quad({-h, -h, -h}, {h, -h, -h}, {h, h, h}, {-h, h, h}, slope);
  for (float x : {-h, h}) {
    Vec3 n{x > 0 ? 1.0f : -1.0f, 0, 0};
    // C++ leaves the order of the three Add calls open. Each returns the index of its own corner,
    // so the triangle is right in any order.
    b.Tri(b.Add({x, -h, -h}, n, {0, 0}), b.Add({x, -h, h}, n, {1, 0}), b.Add({x, h, h}, n, {1, 1}));
  }
  return b.Build("Wedge");
}

}  // namespace

std::shared_ptr<Mesh> Primitives::Box() {
  // All callers get the same object, so changing its data would change every box that uses it.
  static const std::shared_ptr<Mesh> mesh = MakeBox();
  return mesh;
}
std::shared_ptr<Mesh> Primitives::Sphere() {
  static const std::shared_ptr<Mesh> mesh = MakeSphere(8, 24);
  return mesh;
}
std::shared_ptr<Mesh> Primitives::Capsule() {
  static const std::shared_ptr<Mesh> mesh = MakeCapsule(6, 24);
  return mesh;
}
std::shared_ptr<Mesh> Primitives::Sphere(int rings, int sides) {
  // The limits keep the ring and side divisors above zero and bound the size of the mesh.
  return MakeSphere(std::clamp(rings, 2, 32), std::clamp(sides, 3, 64));
}
std::shared_ptr<Mesh> Primitives::Capsule(int rings, int sides) {
  return MakeCapsule(std::clamp(rings, 1, 32), std::clamp(sides, 3, 64));
}
std::shared_ptr<Mesh> Primitives::Cylinder() {
  static const std::shared_ptr<Mesh> mesh = MakeCylinder(24);
  return mesh;
}
std::shared_ptr<Mesh> Primitives::Cylinder(int sides) { return MakeCylinder(sides); }
std::shared_ptr<Mesh> Primitives::Wedge() {
  static const std::shared_ptr<Mesh> mesh = MakeWedge();
  return mesh;
}

std::shared_ptr<Mesh> Primitives::Quad() {
  static const std::shared_ptr<Mesh> mesh = [] {
    Builder b;
    // Only one side is built, and it faces -z.
    b.Quad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
    return b.Build("Quad");
  }();
  return mesh;
}

std::shared_ptr<Mesh> Primitives::Plane(int divisions) {
  divisions = std::clamp(divisions, 1, 256);
  Builder b;
  // A grid of n by n cells needs n + 1 vertices along each side; neighbouring cells share them.
  const uint32_t row = static_cast<uint32_t>(divisions + 1);
  for (int z = 0; z <= divisions; ++z)
    for (int x = 0; x <= divisions; ++x) {
      float u = static_cast<float>(x) / static_cast<float>(divisions), w = static_cast<float>(z) / static_cast<float>(divisions);
      // Spans -5 to 5 on x and z whatever the number of divisions.
      b.Add({-5 + 10 * u, 0, -5 + 10 * w}, {0, 1, 0}, {u, w});
    }
  for (uint32_t z = 0; z < static_cast<uint32_t>(divisions); ++z)
    for (uint32_t x = 0; x < static_cast<uint32_t>(divisions); ++x) {
      // The cell's corner with the lowest x and z. With 2 divisions a row is 3 long, so the cell x
      // = 1, z = 1 starts at vertex 4 and uses 4, 5, 8 and 7.
      uint32_t a = z * row + x;
      b.Tri(a, a + 1, a + row + 1);
      b.Tri(a, a + row + 1, a + row);
    }
  return b.Build("Plane");
}

std::shared_ptr<Mesh> Primitives::Ramp(float width, float length, float height, int segments) {
  segments = std::clamp(segments, 1, 128);
  width = std::max(width, 0.01f);
  // A length above zero keeps each segment's normal from collapsing to a zero vector when the
  // height is 0 as well.
  length = std::max(length, 0.01f);
  height = std::max(height, 0.0f);
  Builder b;
  const float hw = width * 0.5f;
  auto top = [&](float s) { return height * s * s; };  // a parabola: flat start, steep lip
  for (int k = 0; k < segments; ++k) {
    float s0 = static_cast<float>(k) / static_cast<float>(segments), s1 = static_cast<float>(k + 1) / static_cast<float>(segments);
    // With 4 segments, length 8 and height 4, the second one runs from z = 2 to 4 and climbs from
    // y = 0.25 to 1.
    float z0 = s0 * length, z1 = s1 * length, y0 = top(s0), y1 = top(s1);
    // The segment's direction (0, dy, dz) turned by a right angle, pointing up and back towards
    // the start. Each segment has a single normal, so the curve is shaded in flat facets.
    Vec3 n = Vec3{0, z1 - z0, -(y1 - y0)}.Normalized();
    b.Quad({-hw, y0, z0}, {hw, y0, z0}, {hw, y1, z1}, {-hw, y1, z1}, n);
    for (float x : {-hw, hw}) {
      Vec3 side{x > 0 ? 1.0f : -1.0f, 0, 0};
      // The side walls go up in strips that follow the curve. In the first strip y0 is 0, so two
      // corners coincide and one of its triangles has no area.
      b.Quad({x, 0, z0}, {x, 0, z1}, {x, y1, z1}, {x, y0, z0}, side);
    }
  }
  // The upright wall under the lip, then the floor; with height 0 the wall has no area.
  b.Quad({-hw, 0, length}, {hw, 0, length}, {hw, height, length}, {-hw, height, length}, {0, 0, 1});
  b.Quad({-hw, 0, 0}, {hw, 0, 0}, {hw, 0, length}, {-hw, 0, length}, {0, -1, 0});
  return b.Build("Ramp");
}

std::shared_ptr<Mesh> Primitives::RopeSegment(float length, float radius, int sides) {
  Builder b;
  // Hangs from y = 0 down to -length and is open at both ends. Passing the length as the v scale
  // makes v count units of length, so a longer segment does not stretch the texture.
  Lathe(b, {{radius, 0, 1, 0}, {radius, -std::max(length, 0.0f), 1, 0}}, std::clamp(sides, 3, 64), length);
  return b.Build("RopeSegment");
}

}  // namespace engine
