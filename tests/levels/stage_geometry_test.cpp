// The stage set's geometry as the renderer gets it: no two meshes lay a top face in the same plane
// over the same ground (the depth test cannot order them, so they flicker as the camera moves),
// and the band that follows a track keeps its shape along the curve.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/mesh_renderer.h"
#include "engine/render/primitives.h"
#include "engine/spline/spline.h"
#include "levels/stage_library.h"
#include "levels/stage_script.h"
#include "levels/track_strip.h"
#include "support/scene_test.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// Two faces closer than this in height fight in the depth buffer at race distance (a 24-bit depth
// buffer over the camera's range resolves about a millimetre there).
constexpr float kSamePlane = 2e-3f;
// Overlaps smaller than this (square metres) are edges touching, not faces.
constexpr float kMinOverlap = 1e-3f;

struct TopFace {
  const engine::MeshRenderer* renderer;
  float height;
  std::array<Vec2, 3> corners;
};

float Cross2(Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

float Area(const std::vector<Vec2>& polygon) {
  float twice = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    Vec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::fabs(twice) * 0.5f;
}

// The part of triangle `a` inside triangle `b` (both convex: Sutherland-Hodgman).
float OverlapArea(const std::array<Vec2, 3>& a, std::array<Vec2, 3> b) {
  if (Cross2(b[0], b[1], b[2]) < 0) std::swap(b[1], b[2]);
  std::vector<Vec2> poly(a.begin(), a.end());
  for (int e = 0; e < 3 && !poly.empty(); ++e) {
    Vec2 p = b[e], q = b[(e + 1) % 3];
    std::vector<Vec2> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      Vec2 s = poly[i], t = poly[(i + 1) % poly.size()];
      float ds = Cross2(p, q, s), dt = Cross2(p, q, t);
      if (ds >= 0) out.push_back(s);
      if ((ds >= 0) != (dt >= 0)) {
        float k = ds / (ds - dt);
        out.push_back({s.x + (t.x - s.x) * k, s.y + (t.y - s.y) * k});
      }
    }
    poly = std::move(out);
  }
  return poly.size() < 3 ? 0.0f : Area(poly);
}

std::vector<TopFace> TopFaces(const engine::GameObject& stage) {
  std::vector<engine::MeshRenderer*> renderers;
  stage.GetComponentsInChildren(renderers, /*includeInactive=*/true);
  std::vector<TopFace> faces;
  for (const engine::MeshRenderer* r : renderers) {
    if (!r->GetMesh()) continue;
    const engine::Transform& t = r->GetTransform();
    const auto& v = r->GetMesh()->Vertices();
    const auto& idx = r->GetMesh()->Indices();
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
      Vec3 p[3] = {t.TransformPoint(v[idx[i]].position), t.TransformPoint(v[idx[i + 1]].position),
                   t.TransformPoint(v[idx[i + 2]].position)};
      Vec3 n = engine::Cross(p[1] - p[0], p[2] - p[0]);
      if (n.Magnitude() < 1e-6f) continue;
      n = n.Normalized();
      // Up-facing by the mesh's own normals (the winding may run either way round).
      if (std::fabs(n.y) < 0.9999f || engine::Dot(t.TransformDirection(v[idx[i]].normal), Vec3{0, 1, 0}) <= 0) continue;
      faces.push_back({r, (p[0].y + p[1].y + p[2].y) / 3, {Vec2{p[0].x, p[0].z}, {p[1].x, p[1].z}, {p[2].x, p[2].z}}});
    }
  }
  return faces;
}

struct Overlap {
  std::string a, b;
  float height, area;
};

std::vector<Overlap> CoplanarOverlaps(const engine::GameObject& stage) {
  std::vector<TopFace> faces = TopFaces(stage);
  std::vector<Overlap> found;
  for (size_t i = 0; i < faces.size(); ++i)
    for (size_t j = i + 1; j < faces.size(); ++j) {
      const TopFace &f = faces[i], &g = faces[j];
      if (f.renderer == g.renderer || std::fabs(f.height - g.height) > kSamePlane) continue;
      float area = OverlapArea(f.corners, g.corners);
      if (area < 1e-6f) continue;
      auto it = std::find_if(found.begin(), found.end(), [&](const Overlap& o) {
        return (o.a == f.renderer->Owner().Name() && o.b == g.renderer->Owner().Name()) ||
               (o.b == f.renderer->Owner().Name() && o.a == g.renderer->Owner().Name());
      });
      if (it == found.end())
        found.push_back({f.renderer->Owner().Name(), g.renderer->Owner().Name(), f.height, area});
      else
        it->area += area;
    }
  std::erase_if(found, [](const Overlap& o) { return o.area < kMinOverlap; });
  return found;
}

class StageGeometryTest : public testsupport::SceneTest {};

TEST_F(StageGeometryTest, NoTwoMeshesOfAStageShareATopPlaneOverTheSameGround) {
  StageTemplateSet set = StageLibrary::Load(Scene(), StageLibrary::DefaultContentRoot());
  std::vector<StageScript*> all;
  for (auto* ref : {&set.startStage, &set.finishStage, &set.bonusFinalStage})
    if (ref->Get()) all.push_back(ref->Get());
  for (auto* list : {&set.stages, &set.funStages, &set.bonusStages})
    for (auto& s : *list) all.push_back(s.Get());
  ASSERT_GT(all.size(), 20u);
  for (StageScript* stage : all) {
    for (const Overlap& o : CoplanarOverlaps(stage->Owner()))
      ADD_FAILURE() << "stage " << stage->stageId << " (" << stage->Owner().Name() << "): \"" << o.a << "\" and \""
                    << o.b << "\" share the plane y = " << o.height << " over " << o.area << " m2";
  }
}

TEST_F(StageGeometryTest, TheOverlapFinderSeesStackedBoxesAndPassesNeighbours) {
  struct Case {
    const char* name;
    Vec3 secondPosition;
    Vec3 secondScale;
    float secondYaw;
    bool overlaps;
  };
  const Case cases[] = {
      {"the same top, half over the first", {0, 0, 1}, {4, 0.6f, 2}, 0, true},
      {"turned and overlapping, as the old bend pieces", {0.3f, 0, 1.8f}, {4, 0.6f, 2}, 15, true},
      {"end to end", {0, 0, 2}, {4, 0.6f, 2}, 0, false},
      {"a stripe raised 2 cm", {0, 0.02f, 0}, {4.02f, 0.6f, 0.35f}, 0, false},
      {"a thinner box below, sharing no top", {0, -0.1f, 0}, {2, 0.4f, 1}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject& root = Create("stage");
    for (int i = 0; i < 2; ++i) {
      engine::GameObject& box = Create(i == 0 ? "first" : "second", &root.GetTransform());
      box.GetTransform().SetLocalPosition(i == 0 ? Vec3{0, -0.3f, 0} : c.secondPosition + Vec3{0, -0.3f, 0});
      box.GetTransform().SetLocalScale(i == 0 ? Vec3{4, 0.6f, 2} : c.secondScale);
      box.GetTransform().SetLocalEulerAngles({0, i == 0 ? 0 : c.secondYaw, 0});
      box.AddComponent<engine::MeshRenderer>(engine::Primitives::Box(), nullptr);
    }
    EXPECT_EQ(!CoplanarOverlaps(root).empty(), c.overlaps);
    Scene().Destroy(root);
    Step();
  }
}

TEST(TrackStrip, TheBandFollowsACurvedTrackAtItsWidthAndHeight) {
  // A quarter turn to the right of radius 6 between two straights, as the bend stages run.
  std::vector<Vec3> points = {{0, 0, 0}, {0, 0, 6}};
  for (int i = 1; i <= 6; ++i) {
    float a = 1.5707963f * i / 6;
    points.push_back({6 - 6 * std::cos(a), 0.5f * i / 6, 6 + 6 * std::sin(a)});
  }
  points.push_back({10, 0.5f, 12});
  engine::Spline track = engine::Spline::FromPositions(points, engine::SplineType::CatmullRom);
  TrackStripShape shape{.width = 4, .height = 0.6f, .top = 0.4f, .offset = 1.0f, .from = 2, .to = -1};
  auto mesh = BuildTrackStripMesh(track, shape);
  ASSERT_TRUE(mesh);
  float topMin = 1e9f, topMax = -1e9f;
  for (const engine::Vertex& v : mesh->Vertices()) {
    if (v.normal.y < 0.99f) continue;  // top vertices only; their v coordinate is the distance
    double percent = track.PercentAtDistance(v.uv.y);
    Vec3 on = track.EvaluatePosition(percent);
    Vec3 across = v.position - on;
    float lateral = std::sqrt(across.x * across.x + across.z * across.z);
    EXPECT_TRUE(std::fabs(lateral - 1.0f) < 0.05f || std::fabs(lateral - 3.0f) < 0.05f)
        << "a top corner " << lateral << " m from the track (expected the strip's edges at 1 and 3 m)";
    EXPECT_NEAR(across.y, 0.4f, 0.02f) << "the top rides 0.4 above the track, slope and all";
    topMin = std::min(topMin, v.uv.y);
    topMax = std::max(topMax, v.uv.y);
  }
  EXPECT_NEAR(topMin, 2.0f, 1e-4f);
  EXPECT_NEAR(topMax, track.CalculateLength(), 1e-3f) << "from 2 m to the end";
  // Every triangle runs clockwise seen from the side its normals face (the renderer's front).
  const auto& v = mesh->Vertices();
  const auto& idx = mesh->Indices();
  for (size_t i = 0; i < idx.size(); i += 3) {
    Vec3 face = engine::Cross(v[idx[i + 1]].position - v[idx[i]].position, v[idx[i + 2]].position - v[idx[i]].position);
    ASSERT_GE(engine::Dot(face, v[idx[i]].normal), 0.0f);
  }
  EXPECT_EQ(BuildTrackStripMesh(track, {.from = 5, .to = 5}), nullptr) << "an empty stretch";
}

}  // namespace
